// The conversions the worker applies to its events' codes and data.
#pragma once

#include "platform/automation/variant.h"
#include "xml/variant_id.h"

namespace k7140 {

// A VT_BSTR is copied, anything else converted to text; E_POINTER for a null out.
HRESULT VariantToBstr(const VARIANT* value, BSTR* out);

}  // namespace k7140
