// The conversions the worker and the service commands apply to codes and data.
#pragma once

#include "platform/automation/variant.h"
#include "xml/variant_id.h"

namespace k7140 {

// A VT_BSTR is copied, anything else converted to text; E_POINTER for a null out.
HRESULT VariantToBstr(const VARIANT* value, BSTR* out);
// A VT_BOOL is taken, anything else converted to VT_BOOL (failure: its HRESULT; a result of
// another type: E_FAIL); true when not zero.
HRESULT VariantToBool(const VARIANT& value, bool* out);

}  // namespace k7140
