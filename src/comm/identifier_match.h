// How the answers of the frame are matched to what the DTM sent: an invokeId to its request,
// a communication reference to the open connection. Both are 36-character GUID texts that
// match when equal ignoring letter case; a text of any other length never matches.
#pragma once

#include "platform/automation/bstr.h"
#include "platform/automation/variant.h"

namespace k7140 {

bool SameInvokeId(BSTR a, BSTR b);

// received must be a text; both must be present.
bool IsSameCommunicationReference(const VARIANT& received, BSTR stored);

}  // namespace k7140
