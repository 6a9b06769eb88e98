// GUID text in braces, ordering, creation, and the task memory allocator.
#include "platform/com/guid.h"

#include "platform/com/class_creation.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>

namespace {

constexpr int kGuidChars = 38;  // "{8-4-4-4-12}" without the terminator

void WriteHex(OLECHAR*& out, unsigned long long value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i)
        *out++ = static_cast<OLECHAR>(kDigits[(value >> (4 * i)) & 0xF]);
}

void FormatGuid(const GUID& g, OLECHAR* out)
{
    *out++ = u'{';
    WriteHex(out, g.Data1, 8);
    *out++ = u'-';
    WriteHex(out, g.Data2, 4);
    *out++ = u'-';
    WriteHex(out, g.Data3, 4);
    *out++ = u'-';
    WriteHex(out, g.Data4[0], 2);
    WriteHex(out, g.Data4[1], 2);
    *out++ = u'-';
    for (int i = 2; i < 8; ++i)
        WriteHex(out, g.Data4[i], 2);
    *out++ = u'}';
    *out = 0;
}

bool ReadHex(const OLECHAR* text, int digits, unsigned long long& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const OLECHAR c = text[i];
        if (c > 0x7F)
            return false;
        const int d = guid_detail::HexDigit(static_cast<char>(c));
        if (d < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return true;
}

// Reads exactly "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" and nothing after it.
bool ParseBracedGuid(LPCOLESTR text, GUID& g)
{
    if (text == nullptr)
        return false;
    for (int i = 0; i < kGuidChars; ++i)
        if (text[i] == 0)
            return false;
    if (text[kGuidChars] != 0 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
        text[19] != u'-' || text[24] != u'-')
        return false;
    unsigned long long v = 0;
    GUID parsed{};
    if (!ReadHex(text + 1, 8, v)) return false;
    parsed.Data1 = static_cast<DWORD>(v);
    if (!ReadHex(text + 10, 4, v)) return false;
    parsed.Data2 = static_cast<WORD>(v);
    if (!ReadHex(text + 15, 4, v)) return false;
    parsed.Data3 = static_cast<WORD>(v);
    for (int i = 0; i < 2; ++i) {
        if (!ReadHex(text + 20 + 2 * i, 2, v)) return false;
        parsed.Data4[i] = static_cast<BYTE>(v);
    }
    for (int i = 0; i < 6; ++i) {
        if (!ReadHex(text + 25 + 2 * i, 2, v)) return false;
        parsed.Data4[2 + i] = static_cast<BYTE>(v);
    }
    g = parsed;
    return true;
}

}  // namespace

bool operator<(const GUID& a, const GUID& b)
{
    const auto key = [](const GUID& g) { return std::tie(g.Data1, g.Data2, g.Data3); };
    if (key(a) != key(b))
        return key(a) < key(b);
    return std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax)
{
    if (buffer == nullptr || cchMax < kGuidChars + 1)
        return 0;
    FormatGuid(guid, buffer);
    return kGuidChars + 1;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (iid == nullptr)
        return E_INVALIDARG;
    return ParseBracedGuid(text, *iid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (clsid == nullptr)
        return E_INVALIDARG;
    // Text that does not begin with a brace names the class by its ProgID.
    if (text != nullptr && text[0] != 0 && text[0] != u'{')
        return CLSIDFromProgID(text, clsid);
    return ParseBracedGuid(text, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (text == nullptr)
        return E_INVALIDARG;
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidChars + 1) * sizeof(OLECHAR)));
    if (*text == nullptr)
        return E_OUTOFMEMORY;
    FormatGuid(clsid, *text);
    return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

HRESULT CoCreateGuid(GUID* guid)
{
    if (guid == nullptr)
        return E_INVALIDARG;
    thread_local std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    const std::uint64_t high = engine();
    const std::uint64_t low = engine();
    GUID g{};
    g.Data1 = static_cast<DWORD>(high >> 32);
    g.Data2 = static_cast<WORD>(high >> 16);
    g.Data3 = static_cast<WORD>((high & 0x0FFF) | 0x4000);  // version 4: random
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<BYTE>(low >> (8 * (7 - i)));
    g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
    *guid = g;
    return S_OK;
}

void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }

void* CoTaskMemRealloc(void* block, SIZE_T size)
{
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

void CoTaskMemFree(void* block) { std::free(block); }
