// Conversion of parameter values between VARIANT types, scalars and arrays alike,
// including byte arrays to and from hexadecimal text.
#pragma once

#include "platform/automation/safearray.h"
#include "platform/automation/variant.h"

namespace k7140 {

// Converts source to wanted. dest may be source (the old value is then released);
// otherwise dest is expected to be empty and receives the result. dest is written
// only once the result is complete. flags are VariantChangeTypeEx flags.
HRESULT ConvertVariantType(VARIANT* dest, const VARIANT* source, VARTYPE wanted, LCID locale = 0, USHORT flags = 0);

// Whether ConvertVariantType reads an empty text as 0 of wanted (0, 0.0, a zero date, false):
// for the number types and the boolean.
bool ReadsEmptyTextAsZero(VARTYPE wanted);

// Array part of ConvertVariantType: a new array of elementType with the same
// dimensions and bounds, every element converted (locale 0, flags 0).
HRESULT ConvertSafeArray(SAFEARRAY* source, VARTYPE elementType, SAFEARRAY** result);

// Converts one raw scalar: from and to point at the data part of a VARIANT (for
// VT_DECIMAL at the whole VARIANT). Types: VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE,
// VT_BSTR, VT_BOOL, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, and VT_DISPATCH as a
// source; VT_INT to VT_I4 copies. Other pairs: DISP_E_BADVARTYPE. A text result is a
// new BSTR owned by the caller, an object copied to VT_DISPATCH a reference of its own.
HRESULT ConvertBetweenVarTypes(const void* from, void* to, VARTYPE fromType, VARTYPE toType, LCID locale, ULONG flags);

// The flag of the Var<type>From<type> conversions that VARIANT_NOUSEROVERRIDE becomes.
inline constexpr ULONG LOCALE_NOUSEROVERRIDE = 0x80000000;

}  // namespace k7140
