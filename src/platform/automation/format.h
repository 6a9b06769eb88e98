// printf-style formatting with the Microsoft C runtime's rules, for narrow and
// wide (UTF-16) formats:
//   - in a narrow format %s is a narrow string and %S a wide one; in a wide format
//     %s is a wide string and %S a narrow one (%hs/%ls/%ws and %hc/%lc/%wc name the
//     width explicitly); narrow text is Windows-1252;
//   - the size prefixes h, hh, l (32 bits: LONG/ULONG), ll, I64, I32, I, z, j, t;
//     L on a real is a plain double (long double is double on that runtime);
//   - exponents have three digits ("1.000000e+000"); infinity prints "1.#INF",
//     a quiet NaN "1.#QNAN" and the indefinite NaN (negative) "-1.#IND"; with %f/%e
//     these are padded or cut and rounded to the precision like digits ("1.#J");
//   - a null string prints "(null)"; %p prints the pointer in upper-case hex digits;
//   - %n writes nothing (its pointer is consumed and ignored).
// A va_list is consumed by one call: a caller that formats twice makes a va_copy.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/com/wintypes.h"

inline constexpr std::size_t _TRUNCATE = static_cast<std::size_t>(-1);

// As the runtime's counted forms: at most count characters are written; the
// result is the length when it fits (with a terminator when there is room for
// one) and -1 when the output was cut (then there is no terminator).
int _vsnprintf(char* buffer, std::size_t count, const char* format, va_list args);
int _vsnwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, va_list args);
int _snprintf(char* buffer, std::size_t count, const char* format, ...);
int _snwprintf(WCHAR* buffer, std::size_t count, const WCHAR* format, ...);

// The safe forms: the output is always terminated within size characters; with
// count = _TRUNCATE longer output is cut and -1 returned.
int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, va_list args);
int _vsnwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* format, va_list args);
int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, ...);
int _snwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* format, ...);

// Length of the formatted output without the terminator.
int _vscprintf(const char* format, va_list args);
int _vscwprintf(const WCHAR* format, va_list args);

// Whole-string forms.
std::string FormatAnsiV(const char* format, va_list args);
std::string FormatAnsi(const char* format, ...);
std::u16string FormatWideV(const WCHAR* format, va_list args);
std::u16string FormatWide(const WCHAR* format, ...);
