#include "comm/element_bytes.h"

#include <bit>

#include "comm/value_bytes.h"

namespace k7140 {
namespace {

constexpr ULONG kMaxBitFieldBytes = 4;

bool IsBitField(std::span<const BYTE> data, std::size_t offset, ULONG length, ULONG mask)
{
    if (length == 0 || length > kMaxBitFieldBytes || mask == 0)
        return false;
    const ULONGLONG lowBits = (1ull << (8 * length)) - 1;
    return (mask & lowBits) != lowBits && offset + length - 1 < data.size();
}

}  // namespace

std::u16string ExtractElementBytes(std::span<const BYTE> data, std::size_t* offset, ULONG length, ULONG mask)
{
    std::u16string text;
    std::size_t o = *offset;
    if (IsBitField(data, o, length, mask)) {
        ULONG value = 0;
        for (ULONG i = 0; i < length; ++i)
            value = (value << 8) | data[o + i];
        const int shift = std::countr_zero(mask);
        value = (value & mask) >> shift;
        for (int i = static_cast<int>(length) - 1; i >= 0; --i) {
            const BYTE b = static_cast<BYTE>(value >> (8 * i));
            AppendHexBytes(&text, &b, 1);
        }
        *offset = o + length - (static_cast<ULONG>(shift) + 7) / 8;
        return text;
    }
    const std::size_t available = o < data.size() ? data.size() - o : 0;
    const std::size_t take = std::min<std::size_t>(length, available);
    AppendHexBytes(&text, data.data() + o, take);
    *offset = o + length;
    return text;
}

}  // namespace k7140
