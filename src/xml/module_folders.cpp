#include "xml/module_folders.h"

#include <new>
#include <vector>

#include "platform/system/handles.h"
#include "platform/system/modules.h"
#include "xml/machine_setting.h"

namespace k7140 {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The module that holds this very function, which is the DTM's code.
HMODULE DtmModule()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&DtmModule), &module))
        return nullptr;
    return module;
}

}  // namespace

std::u16string GetModuleFilePath()
{
    const HMODULE module = DtmModule();
    if (module == nullptr)
        return {};
    // A path longer than the buffer comes back cut: the buffer grows until it holds it all.
    std::vector<char16_t> buffer(260);
    for (;;) {
        const DWORD length = GetModuleFileName(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0 && GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
            throw std::bad_alloc();  // no path, for want of memory: no empty folder either
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::u16string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::u16string GetModuleDirectory()
{
    const std::u16string path = GetModuleFilePath();
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

std::u16string GetDocumentsFolder()
{
    return GetModuleDirectory() + u"Documents\\";
}

std::u16string GetTranslationFolder()
{
    std::u16string folder;
    if (!ReadMachineSettingText(kFilesKey, kTranslationPathValue, kTranslationPathChars, &folder) || folder.empty())
        return GetModuleDirectory();
    if (!IsSeparator(folder.back()))
        folder += u'\\';
    return folder;
}

std::u16string GetTranslationFilePath()
{
    return GetTranslationFolder() + kTranslationFileName;
}

}  // namespace k7140
