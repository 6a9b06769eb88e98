// The frame's lock of the data set, which the DTM holds while a function's view that edits the
// data set is open.
#pragma once

#include "dtm/dtm_members.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140 {

// Gives the lock back to the frame: from the call on the DTM no longer holds it (a request
// for it made meanwhile asks the frame again), whatever the frame answers; a refusal is
// reported (toolkit message 2004). A failure of the call is returned and the lock counts as
// held still.
HRESULT GiveBackDataSetLock(DtmMembers& m, IUnknown* identity, BSTR systemTag);

// Asks the frame for the lock, marked as asked (DtmMembers::lockAsked) while it waits.
HRESULT AskForDataSetLock(DtmMembers& m, BSTR systemTag, VARIANT_BOOL* granted);

}  // namespace k7140
