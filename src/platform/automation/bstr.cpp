// BSTR allocation: a 32-bit byte length sits in front of the characters and a
// NUL character follows them, so a BSTR is also a C string of OLECHARs.
#include "platform/automation/bstr.h"
#include "platform/automation/variant.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kPrefix = sizeof(DWORD);
// Longest string the 32-bit prefix can describe, leaving room for the prefix and terminator.
constexpr std::size_t kMaxBytes = std::numeric_limits<DWORD>::max() - kPrefix - sizeof(OLECHAR) - 16;

BSTR AllocateBytes(const void* source, std::size_t bytes)
{
    if (bytes > kMaxBytes)
        return nullptr;
    // Two terminating zero bytes plus one spare byte so an odd byte length still ends in a NUL OLECHAR.
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR) + 1));
    if (block == nullptr)
        return nullptr;
    const DWORD length = static_cast<DWORD>(bytes);
    std::memcpy(block, &length, kPrefix);
    unsigned char* text = block + kPrefix;
    if (source != nullptr)
        std::memmove(text, source, bytes);
    else
        std::memset(text, 0, bytes);
    std::memset(text + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(text);
}

unsigned char* BlockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - kPrefix; }

std::size_t CStringLength(const OLECHAR* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (text == nullptr)
        return nullptr;
    return AllocateBytes(text, CStringLength(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    return AllocateBytes(text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) { return AllocateBytes(bytes, length); }

INT SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (target == nullptr)
        return FALSE;
    return SysReAllocStringLen(target, text, text == nullptr ? 0 : static_cast<UINT>(CStringLength(text)));
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (target == nullptr)
        return FALSE;
    if (*target != nullptr && text == *target) {
        // The string keeps its own text from its start: its block is resized where it stands
        // (a longer string's added characters are not set).
        const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
        if (bytes > kMaxBytes)
            return FALSE;
        auto* block = static_cast<unsigned char*>(std::realloc(BlockOf(*target), kPrefix + bytes + sizeof(OLECHAR) + 1));
        if (block == nullptr)
            return FALSE;
        const DWORD byteLength = static_cast<DWORD>(bytes);
        std::memcpy(block, &byteLength, kPrefix);
        std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR) + 1);
        *target = reinterpret_cast<BSTR>(block + kPrefix);
        return TRUE;
    }
    // The new text may overlap the old one, so allocate before freeing.
    BSTR fresh = SysAllocStringLen(text, length);
    if (fresh == nullptr)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text)
{
    if (text != nullptr)
        std::free(BlockOf(text));
}

UINT SysStringByteLen(BSTR text)
{
    if (text == nullptr)
        return 0;
    DWORD length;
    std::memcpy(&length, BlockOf(text), kPrefix);
    return length;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

HRESULT VarBstrCmp(BSTR left, BSTR right, LCID, ULONG)
{
    // Ordinal comparison of the code units; a NULL BSTR is the empty string.
    const UINT l = SysStringLen(left);
    const UINT r = SysStringLen(right);
    const UINT n = l < r ? l : r;
    for (UINT i = 0; i < n; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? VARCMP_LT : VARCMP_GT;
    }
    if (l == r)
        return VARCMP_EQ;
    return l < r ? VARCMP_LT : VARCMP_GT;
}

HRESULT VarBstrCat(BSTR left, BSTR right, BSTR* result)
{
    if (result == nullptr)
        return E_INVALIDARG;
    const UINT l = SysStringByteLen(left);
    const UINT r = SysStringByteLen(right);
    BSTR joined = AllocateBytes(nullptr, static_cast<std::size_t>(l) + r);
    if (joined == nullptr)
        return E_OUTOFMEMORY;
    auto* bytes = reinterpret_cast<unsigned char*>(joined);
    if (l != 0)
        std::memcpy(bytes, left, l);
    if (r != 0)
        std::memcpy(bytes + l, right, r);
    *result = joined;
    return S_OK;
}
