// Device value decoding: the data bytes of a device's answer, carried as hexadecimal text,
// become a VARIANT of the parameter's type. Numbers are big-endian, texts one byte per
// character of the ANSI code page, times in the PROFIBUS Date and TimeOfDay encodings.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

// The decoding itself. E_POINTER for a null value; E_INVALIDARG for a null or empty text,
// a text that is not an even number of hexadecimal digits, or fewer bytes than the type
// needs (VT_DATE takes exactly 4, 6 or 7); E_UNEXPECTED for a type it does not decode.
// *value is cleared and replaced only on success; before that it is left as it was.
HRESULT HexTextToValue(BSTR hexText, VARTYPE type, VARIANT* value);

// As HexTextToValue, and a text (VT_BSTR) has every control character made a blank.
HRESULT DecodeDeviceValueBytes(BSTR hexText, VARTYPE type, VARIANT* value);

}  // namespace k7140
