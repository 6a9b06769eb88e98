// GUIDs: the 128-bit ids of classes and interfaces, written "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};

using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;

inline constexpr GUID GUID_NULL{};

namespace guid_detail {
constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
constexpr unsigned long long Hex(std::string_view text, std::size_t at, std::size_t digits)
{
    unsigned long long value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = HexDigit(text[at + i]);
        if (d < 0) throw "GUID text has a non-hexadecimal digit";
        value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
}
}  // namespace guid_detail

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional) at compile time;
// a malformed literal does not compile.
constexpr GUID MakeGuid(std::string_view text)
{
    using guid_detail::Hex;
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw "GUID text is not of the form xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    GUID g{};
    g.Data1 = static_cast<DWORD>(Hex(text, 0, 8));
    g.Data2 = static_cast<WORD>(Hex(text, 9, 4));
    g.Data3 = static_cast<WORD>(Hex(text, 14, 4));
    g.Data4[0] = static_cast<BYTE>(Hex(text, 19, 2));
    g.Data4[1] = static_cast<BYTE>(Hex(text, 21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<BYTE>(Hex(text, 24 + 2 * i, 2));
    return g;
}

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// Total order for use as a map key.
bool operator<(const GUID& a, const GUID& b);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case; cchMax counts the NUL (39 needed).
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);
// Parses the braced form; CO_E_CLASSSTRING when it is malformed.
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// As IIDFromString; text without a leading brace is looked up as a ProgID.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// Allocates the braced text with CoTaskMemAlloc.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// A new random (version 4) GUID.
HRESULT CoCreateGuid(GUID* guid);

void* CoTaskMemAlloc(SIZE_T size);
void* CoTaskMemRealloc(void* block, SIZE_T size);
void CoTaskMemFree(void* block);

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept
    {
        std::size_t h = g.Data1 ^ (static_cast<std::size_t>(g.Data2) << 16) ^ (static_cast<std::size_t>(g.Data3) << 32);
        for (int i = 0; i < 8; ++i)
            h = h * 131 + g.Data4[i];
        return h;
    }
};
