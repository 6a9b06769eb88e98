// The value conversion and comparison the data set stores and judges values with.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

// Converts *value in place to `wanted` with the system's conversion rules (locale 0,
// flags 0): an empty text becomes 0 for numeric and boolean types, a hexadecimal text
// becomes a byte array and a byte array hexadecimal text. On failure *value is unchanged.
HRESULT ConvertToVarType(VARIANT* value, VARTYPE wanted);

// Whether two values are the same value by the system's comparison rules.
bool IsSameValue(const VARIANT& first, const VARIANT& second);

}  // namespace k7140
