#include "comm/element_bytes.h"

#include <bit>

#include "comm/value_bytes.h"

namespace k7140 {
namespace {

constexpr ULONG kMaxBitFieldBytes = 4;

ULONGLONG LowBits(ULONG length) { return (1ull << (8 * length)) - 1; }

bool IsBitField(std::span<const BYTE> data, std::size_t offset, ULONG length, ULONG mask)
{
    if (length == 0 || length > kMaxBitFieldBytes || mask == 0)
        return false;
    const ULONGLONG lowBits = LowBits(length);
    return (mask & lowBits) != lowBits && offset + length - 1 < data.size();
}

// A field whose lowest bit lies above the element's bytes would move the offset back before
// the element's start.
bool MaskMissesTheElement(ULONG length, ULONG mask)
{
    return length > 0 && length <= kMaxBitFieldBytes && (mask & LowBits(length)) == 0;
}

}  // namespace

HRESULT ExtractElementBytes(std::span<const BYTE> data, std::size_t* offset, ULONG length, ULONG mask,
                            std::u16string* text)
{
    if (MaskMissesTheElement(length, mask))
        return E_INVALIDARG;
    std::u16string hex;
    const std::size_t o = *offset;
    if (IsBitField(data, o, length, mask)) {
        ULONG value = 0;
        for (ULONG i = 0; i < length; ++i)
            value = (value << 8) | data[o + i];
        const int shift = std::countr_zero(mask);  // below 8 * length: the mask has a bit in the element
        value = (value & mask) >> shift;
        for (int i = static_cast<int>(length) - 1; i >= 0; --i) {
            const BYTE b = static_cast<BYTE>(value >> (8 * i));
            AppendHexBytes(&hex, &b, 1);
        }
        *offset = o + length - (static_cast<ULONG>(shift) + 7) / 8;
    } else {
        const std::size_t available = o < data.size() ? data.size() - o : 0;
        const std::size_t take = std::min<std::size_t>(length, available);
        if (take > 0)
            AppendHexBytes(&hex, data.data() + o, take);
        *offset = o + length;
    }
    *text = std::move(hex);
    return S_OK;
}

}  // namespace k7140
