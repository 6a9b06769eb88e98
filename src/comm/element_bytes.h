// One element's bytes out of a record's bytes, as hexadecimal text: whole bytes, or a bit
// field of up to four bytes under its mask, shifted down to its lowest bit.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/com/wintypes.h"

namespace k7140 {

// Starts at *offset and moves it past the element. A bit field (length up to 4, a mask that
// leaves some of the lowest 8 * length bits out, all its bytes present) is read big-endian,
// masked and shifted right by the mask's trailing zero bits; it gives length bytes, and the
// offset stays on bytes the field does not reach down to, for the next field of the same
// bytes. Otherwise the element's bytes as far as the data goes. A mask of up to four bytes
// with no bit inside the element's own bytes places the element nowhere: E_INVALIDARG, and
// neither the text nor the offset changes.
HRESULT ExtractElementBytes(std::span<const BYTE> data, std::size_t* offset, ULONG length, ULONG mask,
                            std::u16string* text);

}  // namespace k7140
