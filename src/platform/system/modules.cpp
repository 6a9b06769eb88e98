#include "platform/system/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/com/hresult.h"
#include "platform/system/handles.h"
#include "platform/system/function_boundary.h"

namespace {

// The path of the running executable, as the kernel knows it.
std::string ExecutablePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

// The absolute path of the module mapped at base; false when base is no module's start.
bool ModulePathAt(const void* base, std::string* path)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(base, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || info.dli_fbase != base ||
        map == nullptr)
        return false;
    // The executable's entry carries no name; a library's is the name it was loaded by.
    if (map->l_name == nullptr || map->l_name[0] == '\0') {
        *path = ExecutablePath();
        return !path->empty();
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(map->l_name, error);
    *path = error ? std::string(map->l_name) : absolute.string();
    return true;
}

// The handle of the executable: the start of its mapping.
HMODULE ExecutableModule()
{
    Dl_info info{};
    link_map* map = nullptr;
    void* self = ::dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
    if (self == nullptr)
        return nullptr;
    const int found = ::dlinfo(self, RTLD_DI_LINKMAP, &map);
    ::dlclose(self);
    if (found != 0 || map == nullptr || map->l_ld == nullptr)
        return nullptr;
    // Any address of the executable's own mapping names it; its dynamic section is one.
    if (::dladdr(map->l_ld, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

}  // namespace

BOOL GetModuleHandleEx(DWORD flags, LPCWSTR moduleName, HMODULE* module)
{
    if (module == nullptr || (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0 ||
        (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0 ||
        ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0 && moduleName != nullptr)) {
        if (module != nullptr)
            *module = nullptr;
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) {
        *module = ExecutableModule();
    } else {
        Dl_info info{};
        *module = ::dladdr(moduleName, &info) != 0 ? static_cast<HMODULE>(info.dli_fbase) : nullptr;
    }
    if (*module == nullptr) {
        SetLastError(static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileName(HMODULE module, LPWSTR fileName, DWORD size)
{
    return LastErrorBoundary<DWORD>(0, [&]() -> DWORD {
        if (fileName == nullptr && size > 0) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            return 0;
        }
        std::string path;
        if (module == nullptr)
            path = ExecutablePath();
        else if (!ModulePathAt(module, &path))
            path.clear();
        if (path.empty()) {
            SetLastError(static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
            return 0;
        }
        const std::u16string wide = Utf8ToWide(path);
        if (size == 0) {
            SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            return 0;
        }
        if (wide.size() >= size) {
            std::copy_n(wide.data(), size - 1, fileName);
            fileName[size - 1] = u'\0';
            SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            return size;
        }
        std::copy(wide.begin(), wide.end(), fileName);
        fileName[wide.size()] = u'\0';
        SetLastError(0);
        return static_cast<DWORD>(wide.size());
    });
}
