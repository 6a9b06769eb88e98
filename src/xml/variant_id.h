// A parameter id arrives as a VARIANT of any type and is used as VT_UI4.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

// VT_UI4 unchanged; any other type converted with VariantChangeType (flags 0) on a
// copy; the conversion's failure is returned; a result that is not VT_UI4 gives E_FAIL.
HRESULT VariantToULong(const VARIANT& value, ULONG* id);

}  // namespace k7140
