// Code page conversions. The ANSI code page is Windows-1252, as on a Western
// Windows installation; UTF-8 is the other code page the system uses.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/wintypes.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_WINDOWS_1252 = 1252;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// Counts: a length of -1 means "NUL-terminated, and the NUL is converted too".
// With a zero output size the functions return the size needed. They return 0
// when the output is too small, the code page is unknown, or (with the
// *_ERR_INVALID_CHARS flags) the input is malformed, and then set the thread's last
// error (ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER, ERROR_NO_UNICODE_TRANSLATION).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                        int wideCount);
// Characters without a Windows-1252 form become defaultChar (or "?"); usedDefaultChar
// reports that. For CP_UTF8 both must be null.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, BOOL* usedDefaultChar);

// Whole-string helpers over the two functions above.
std::u16string AnsiToWide(std::string_view text, UINT codePage = CP_ACP);
std::string WideToAnsi(std::u16string_view text, UINT codePage = CP_ACP);
inline std::u16string Utf8ToWide(std::string_view text) { return AnsiToWide(text, CP_UTF8); }
inline std::string WideToUtf8(std::u16string_view text) { return WideToAnsi(text, CP_UTF8); }

// The text in the ANSI code page, as WideToAnsi makes it, written into out up to capacity
// bytes (no NUL); answers the bytes written. Allocates nothing, so it cannot run out of memory.
std::size_t WideToAnsiInto(std::u16string_view text, char* out, std::size_t capacity);
