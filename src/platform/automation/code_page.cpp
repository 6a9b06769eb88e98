#include "platform/automation/code_page.h"

#include "platform/system/function_boundary.h"
#include "platform/system/handles.h"

#include <array>
#include <new>
#include <optional>
#include <vector>

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined
// map to the C1 control of the same number, as Windows maps them.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t Cp1252ToUnit(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> UnitToCp1252(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<unsigned char>(unit);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == unit)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

bool IsAnsi(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_WINDOWS_1252;
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed input (overlong forms,
// surrogates, values past U+10FFFF, cut sequences) yields nullopt and advances by one byte.
std::optional<char32_t> DecodeUtf8(const unsigned char* text, std::size_t size, std::size_t& i)
{
    const unsigned char lead = text[i];
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) { extra = 1; code = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; code = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; code = lead & 0x07; minimum = 0x10000; }
    else { ++i; return std::nullopt; }
    if (i + extra >= size) {  // sequence cut off by the end of the input
        ++i;
        return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = text[i + k];
        if ((next & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += extra + 1;
    return code;
}

void AppendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

int Fail(LONG error)
{
    SetLastError(static_cast<DWORD>(error));
    return 0;
}

// Copies a converted string to the caller's buffer with the Windows counting rules.
template <class Char>
int Deliver(const std::basic_string<Char>& converted, Char* out, int outCount)
{
    if (converted.size() > static_cast<std::size_t>(INT32_MAX))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    const int needed = static_cast<int>(converted.size());
    if (outCount == 0)
        return needed;
    if (out == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    if (outCount < needed)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    for (int i = 0; i < needed; ++i)
        out[i] = converted[static_cast<std::size_t>(i)];
    return needed;
}

template <class Char>
std::size_t InputLength(const Char* text, int count)
{
    if (count >= 0)
        return static_cast<std::size_t>(count);
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n + 1;  // the terminator is converted too
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                        int wideCount)
{
    return LastErrorBoundary(0, [&]() -> int {
        if (multiByte == nullptr || multiByteCount == 0 || wideCount < 0)
            return Fail(ERROR_INVALID_PARAMETER);
        const std::size_t size = InputLength(multiByte, multiByteCount);
        const auto* bytes = reinterpret_cast<const unsigned char*>(multiByte);
        std::u16string converted;
        converted.reserve(size);
        if (IsAnsi(codePage)) {
            for (std::size_t i = 0; i < size; ++i)
                converted.push_back(Cp1252ToUnit(bytes[i]));
        } else if (codePage == CP_UTF8) {
            for (std::size_t i = 0; i < size;) {
                const auto code = DecodeUtf8(bytes, size, i);
                if (!code && (flags & MB_ERR_INVALID_CHARS) != 0)
                    return Fail(ERROR_NO_UNICODE_TRANSLATION);
                AppendUtf16(converted, code.value_or(kReplacement));
            }
        } else {
            return Fail(ERROR_INVALID_PARAMETER);  // a code page the system does not have
        }
        return Deliver(converted, wide, wideCount);
    });
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, BOOL* usedDefaultChar)
{
    return LastErrorBoundary(0, [&]() -> int {
        if (wide == nullptr || wideCount == 0 || multiByteCount < 0)
            return Fail(ERROR_INVALID_PARAMETER);
        const std::size_t size = InputLength(wide, wideCount);
        std::string converted;
        converted.reserve(size);
        if (IsAnsi(codePage)) {
            const char fallback = defaultChar != nullptr ? *defaultChar : '?';
            bool used = false;
            for (std::size_t i = 0; i < size; ++i) {
                if (const auto byte = UnitToCp1252(wide[i])) {
                    converted.push_back(static_cast<char>(*byte));
                } else {
                    converted.push_back(fallback);
                    used = true;
                    // A surrogate pair is one character: one default character for both halves.
                    if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < size && wide[i + 1] >= 0xDC00 &&
                        wide[i + 1] <= 0xDFFF)
                        ++i;
                }
            }
            if (usedDefaultChar != nullptr)
                *usedDefaultChar = used ? TRUE : FALSE;
        } else if (codePage == CP_UTF8) {
            if (defaultChar != nullptr || usedDefaultChar != nullptr)
                return Fail(ERROR_INVALID_PARAMETER);
            for (std::size_t i = 0; i < size; ++i) {
                char32_t code = wide[i];
                if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
                    ++i;
                } else if (code >= 0xD800 && code <= 0xDFFF) {
                    if ((flags & WC_ERR_INVALID_CHARS) != 0)
                        return Fail(ERROR_NO_UNICODE_TRANSLATION);
                    code = kReplacement;
                }
                AppendUtf8(converted, code);
            }
        } else {
            return Fail(ERROR_INVALID_PARAMETER);  // a code page the system does not have
        }
        return Deliver(converted, multiByte, multiByteCount);
    });
}

namespace {

// A count the conversion functions answered, where 0 is a failure: the helpers below, which
// answer strings, throw where memory ran out, as any string they build would.
int Converted(int count)
{
    if (count == 0 && GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
        throw std::bad_alloc();
    return count;
}

}  // namespace

std::u16string AnsiToWide(std::string_view text, UINT codePage)
{
    if (text.empty())
        return {};
    const int count = static_cast<int>(text.size());
    std::u16string result(
        static_cast<std::size_t>(Converted(MultiByteToWideChar(codePage, 0, text.data(), count, nullptr, 0))), u'\0');
    if (!result.empty())
        Converted(MultiByteToWideChar(codePage, 0, text.data(), count, result.data(), static_cast<int>(result.size())));
    return result;
}

std::string WideToAnsi(std::u16string_view text, UINT codePage)
{
    if (text.empty())
        return {};
    const int count = static_cast<int>(text.size());
    std::string result(static_cast<std::size_t>(Converted(
                           WideCharToMultiByte(codePage, 0, text.data(), count, nullptr, 0, nullptr, nullptr))),
                       '\0');
    if (!result.empty())
        Converted(WideCharToMultiByte(codePage, 0, text.data(), count, result.data(), static_cast<int>(result.size()),
                                      nullptr, nullptr));
    return result;
}
