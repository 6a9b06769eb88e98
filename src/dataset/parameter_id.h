// A parameter id as it crosses the private interfaces: a VARIANT changed to VT_UI4.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

// Copies `id`, changes the copy to VT_UI4 (VariantChangeType, flags 0) and answers the
// number. A failing change answers its HRESULT; a result of another type E_FAIL.
HRESULT ParameterIdFromVariant(const VARIANT& id, ULONG* number);

}  // namespace k7140
