// The FDT operation phase of a function call ("ops:operationPhase") as a number.
#pragma once

#include "platform/automation/bstr.h"

namespace k7140 {

// Exact, case-sensitive match against "notSupported" 0, "engineering" 1,
// "commissioning" 2, "runtime" 4. E_FAIL for another or a null text (phase
// unchanged), E_POINTER for a null phase.
HRESULT ParseOperationPhase(BSTR text, LONG* phase);

}  // namespace k7140
