// The VARIANT stream form of the persistence stream: a 2-byte VARTYPE, then the value.
//
// 1 byte for VT_I1 and VT_UI1; 2 for VT_I2, VT_BOOL and VT_UI2; 4 for VT_I4, VT_R4, VT_ERROR,
// VT_UI4, VT_INT and VT_UINT; 8 for VT_R8, VT_CY and VT_DATE; a byte array (VT_ARRAY|VT_UI1)
// as a counted text of two upper-case hexadecimal digits per byte; every other type as a
// counted text, converted to text on writing and back to its type on reading.
//
// Objects never travel in this form: VT_UNKNOWN and VT_DISPATCH are refused both ways, so
// that stored data cannot make the DTM create anything.
#pragma once

#include "platform/automation/variant.h"
#include "platform/persist/stream.h"

namespace k7140 {

// Writes *value; nothing is written for a type the form cannot carry (DISP_E_BADVARTYPE).
HRESULT WriteVariantToStream(IStream* stream, const VARIANT* value);
// Clears *value, then reads one value. Short reads give E_FAIL; a text that is not hexadecimal
// for a byte array E_INVALIDARG; a text that does not convert to its type the conversion's failure.
HRESULT ReadVariantFromStream(IStream* stream, VARIANT* value);

}  // namespace k7140
