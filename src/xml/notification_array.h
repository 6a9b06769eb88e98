// The data of the host notifications about one parameter: a VT_ARRAY|VT_VARIANT of
// two elements, the parameter id (VT_UI4) and the value.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

// Element 0 a copy of first, element 1 a copy of second (lower bound 0); *out
// becomes the array. E_POINTER for a null out, E_OUTOFMEMORY when the array cannot
// be created, a failing put's HRESULT.
HRESULT MakeNotificationArray(const VARIANT& first, const VARIANT& second, VARIANT* out);

}  // namespace k7140
