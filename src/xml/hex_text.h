// Byte strings as hexadecimal text: two upper-case digits per byte, no separators.
#pragma once

#include "platform/automation/safearray.h"
#include "platform/automation/variant.h"

namespace k7140 {

// The value of one hexadecimal digit in either case, -1 for any other character.
int HexDigitValue(OLECHAR c);

// One-dimensional VT_ARRAY|VT_UI1 to text; an array without elements gives "".
// E_POINTER for a null argument; another type gives E_INVALIDARG, or, with
// emptyForOtherTypes, an empty text and S_OK; not one dimension: E_INVALIDARG;
// a null array: E_UNEXPECTED. *text is NULL until the conversion succeeds.
HRESULT ByteArrayToHexString(const VARIANT* bytes, BSTR* text, bool emptyForOtherTypes = false);

// Hexadecimal text (even length, digits in either case) to a new one-dimensional
// VT_UI1 array, lower bound 0; E_INVALIDARG for any other text, E_FAIL when the
// array cannot be created.
HRESULT HexStringToByteArray(const OLECHAR* text, UINT length, SAFEARRAY** bytes);

}  // namespace k7140
