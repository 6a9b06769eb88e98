#include "xml/format_bstr.h"

#include <memory>
#include <new>

#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140 {

HRESULT FormatBstrV(BSTR* out, const OLECHAR* format, va_list args)
{
    if (out == nullptr || format == nullptr)
        return E_POINTER;
    // The format is measured as a C string: callers pass literals as well as BSTRs.
    std::size_t length = 0;
    while (format[length] != 0)
        ++length;
    std::size_t extra = 512;
    for (;;) {
        const std::size_t capacity = std::min<std::size_t>(length + extra, kFormatBstrMaxChars);
        std::unique_ptr<OLECHAR[]> buffer(new (std::nothrow) OLECHAR[capacity]);
        if (!buffer)
            return E_OUTOFMEMORY;
        va_list attempt;
        va_copy(attempt, args);  // every try formats from the first argument
        const int written = _vsnwprintf(buffer.get(), capacity, format, attempt);
        va_end(attempt);
        if (written >= 0 && static_cast<std::size_t>(written) < capacity) {
            BSTR result = SysAllocStringLen(buffer.get(), static_cast<UINT>(written));
            if (result == nullptr)
                return E_OUTOFMEMORY;
            *out = result;
            return S_OK;
        }
        if (capacity >= kFormatBstrMaxChars)
            return E_FAIL;
        extra *= 2;
    }
}

HRESULT FormatBstr(BSTR* out, const OLECHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const HRESULT hr = FormatBstrV(out, format, args);
    va_end(args);
    return hr;
}

HRESULT ReportPageMessage(const TraceSink& sink, const char* format, ...)
{
    char buffer[kPageMessageBytes];
    va_list args;
    va_start(args, format);
    _vsnprintf_s(buffer, sizeof buffer, _TRUNCATE, format == nullptr ? "" : format, args);
    va_end(args);
    ScopedBstr text(AnsiToWide(buffer));
    if (!sink)
        return E_NOTIMPL;
    return sink(text.Get());
}

}  // namespace k7140
