// The size of one value of a VARTYPE as it lies in an array element or behind a reference.
#pragma once

#include "platform/automation/variant.h"

namespace automation_detail {

// Bytes of one value of vt (a BSTR or an interface is its pointer); 0 for the types
// that have no fixed-size value.
ULONG ValueSizeOf(VARTYPE vt);

}  // namespace automation_detail
