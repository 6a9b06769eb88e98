// Windows integer and handle types with their Windows widths.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using BOOL = std::int32_t;
using BOOLEAN = BYTE;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LCID = DWORD;
using LANGID = WORD;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double;
using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;

// Pointer-sized message parameters, as on the platform they stand in for.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using SIZE_T = std::size_t;

// Text: OLECHAR and WCHAR are UTF-16 code units; a BSTR is a length-prefixed UTF-16 string.
using OLECHAR = char16_t;
using WCHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using BSTR = OLECHAR*;

// BOOL is a 32-bit int holding 1 or 0, while VARIANT_BOOL is 16-bit and its true is -1 (all bits
// set, 0xFFFF). A VARIANT_BOOL should therefore be tested against VARIANT_FALSE, as the DOM
// setters do, and never compared with TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Opaque handles.
using HANDLE = void*;
// Each handle kind points to its own incomplete struct, so the types are distinct: an HWND cannot
// be passed where an HKEY is wanted. The structs are never defined, so a handle cannot be
// dereferenced.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HKEY__;
using HKEY = HKEY__*;
using HGLOBAL = void*;

// All bits set (-1 through intptr_t), which keeps it apart from a null handle. It is inline const
// rather than constexpr because a reinterpret_cast may not appear in a constant expression.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Currency: a 64-bit integer scaled by 10000.
union CY {
    // The same 64 bits as int64, seen as an unsigned low half and a signed high half; Lo is the
    // low half only on a little-endian target.
    struct {
        ULONG Lo;
        LONG Hi;
    } s;
    // Holds the amount times 10000, so 1.5 is stored as 15000.
    LONGLONG int64;
};

struct DECIMAL {
    WORD wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
};

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct LARGE_INTEGER {
    LONGLONG QuadPart;
};
struct ULARGE_INTEGER {
    ULONGLONG QuadPart;
};

// Worked example: MAKELONG(0x1234, 0xABCD) gives 0xABCD1234, and LOWORD and HIWORD of that give
// back 0x1234 and 0xABCD.
constexpr WORD LOWORD(DWORD value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr DWORD MAKELONG(WORD low, WORD high) { return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16); }

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LCID LOCALE_EN_US = 0x0409;
