#include "xml/translation_file.h"

#include <new>
#include <string>

#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/system/files.h"
#include "xml/module_folders.h"

namespace k7140 {
namespace {

constexpr std::size_t kReportBytes = 4096;

void ReportMissingFile(const XmlReportSink& report, const std::u16string& path)
{
    if (!report)
        return;
    char text[kReportBytes];
    _snprintf_s(text, sizeof text, _TRUNCATE, "Translation file not found:\r\n%s", WideToAnsi(path).c_str());
    report(text);
}

HRESULT LastErrorResult()
{
    const DWORD error = GetLastError();
    return error == 0 ? E_FAIL : HRESULT_FROM_WIN32(static_cast<LONG>(error));
}

ScopedHandle OpenForReading(const std::u16string& path)
{
    ScopedHandle file(CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        (void)file.Release();  // nothing to close
    return file;
}

// The identity of an open file; a failure of the size or the time is answered.
HRESULT IdentityOf(HANDLE file, const std::u16string& path, FileIdentity* identity)
{
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != 0)
        return LastErrorResult();
    FILETIME written{};
    if (!GetFileTime(file, nullptr, nullptr, &written))
        return LastErrorResult();
    identity->path = path;
    identity->size = (static_cast<ULONGLONG>(high) << 32) | low;
    identity->lastWriteTime = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return S_OK;
}

}  // namespace

bool ReadFileIdentity(const std::u16string& path, FileIdentity* identity)
{
    if (identity == nullptr)
        return false;
    const ScopedHandle file = OpenForReading(path);
    return file.Get() != nullptr && SUCCEEDED(IdentityOf(file.Get(), path, identity));
}

HRESULT ReadAnsiTextFile(const std::u16string& path, ScopedBstr* text, FileIdentity* identity)
{
    if (text == nullptr)
        return E_POINTER;
    const ScopedHandle file = OpenForReading(path);
    if (file.Get() == nullptr)
        return S_FALSE;
    FileIdentity opened;
    if (const HRESULT hr = IdentityOf(file.Get(), path, &opened); FAILED(hr))
        return hr;
    const DWORD high = static_cast<DWORD>(opened.size >> 32);
    const DWORD low = static_cast<DWORD>(opened.size & 0xFFFFFFFFu);
    if (high != 0)
        return E_UNEXPECTED;
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(low));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), low, &read, nullptr))
        return LastErrorResult();
    bytes.resize(read);
    // The text ends where a NUL byte ends it, as a terminated buffer would.
    const std::size_t end = bytes.find('\0');
    const std::u16string wide = AnsiToWide(std::string_view(bytes).substr(0, end));
    if (text->Allocate(wide) == nullptr)
        return E_OUTOFMEMORY;
    if (identity != nullptr)
        *identity = std::move(opened);
    return S_OK;
}

HRESULT LoadTranslationFile(TranslationDocument& translation, VARIANT_BOOL* loaded, const XmlReportSink& report,
                            FileIdentity* identity)
{
    if (loaded == nullptr)
        return E_POINTER;
    *loaded = VARIANT_FALSE;
    const std::u16string path = GetTranslationFilePath();
    ScopedBstr text;
    HRESULT hr = ReadAnsiTextFile(path, &text, identity);
    if (hr == S_FALSE) {
        ReportMissingFile(report, path);
        return E_FAIL;
    }
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL parsed = VARIANT_FALSE;
    hr = translation.LoadTranslationDocument(text.Get(), &parsed, report);
    if (FAILED(hr) || parsed != VARIANT_TRUE)
        return hr;
    *loaded = VARIANT_TRUE;
    return S_OK;
}

}  // namespace k7140
