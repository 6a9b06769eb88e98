// The byte-string codec of the DP-V1 documents: a value as the hexadecimal text of its bytes
// as the device holds them (big-endian, two upper-case digits a byte), and hexadecimal text
// back into bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace k7140 {

// By the value's type: I1/UI1 one byte; I2/UI2 two; BOOL "FFFF" for any non-zero value, else
// "0000"; I4/UI4 four; R4 and R8 their IEEE 754 bit patterns; DATE the time of day as four
// bytes of milliseconds since midnight; BSTR one Windows-1252 byte a character ("3F" for a
// character without one); a one-dimensional VT_ARRAY|VT_UI1 its bytes; any other type "".
// E_INVALIDARG for a byte array of more dimensions or a date without a time of day,
// E_UNEXPECTED for a missing array, E_POINTER for a null out.
HRESULT FormatValueBytes(const VARIANT& value, BSTR* hex);
HRESULT FormatValueBytes(const VARIANT& value, std::u16string* hex);

// Pairs of hexadecimal digits (either case) into bytes, first pair first: the number of
// bytes written, 0 for an empty text, -1 for a null buffer, an odd length, more than
// 2 * capacity digits or any other character (nothing is written then).
int HexTextToBytes(BSTR text, BYTE* bytes, unsigned capacity);
int HexTextToBytes(std::u16string_view text, BYTE* bytes, unsigned capacity);

// Appends two upper-case hexadecimal digits of each byte.
void AppendHexBytes(std::u16string* text, const BYTE* bytes, std::size_t count);

}  // namespace k7140
