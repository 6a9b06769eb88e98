// The frame's lock of the data set, which the DTM holds while a function's view that edits the
// data set is open.
#pragma once

#include "dtm/dtm_members.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140 {

// Whether the lock has a holder left: an open function view that counts for it (of
// openFunctions), or a parameter document being stored. The lock goes back only without one.
inline bool DataSetLockHasHolder(const DtmMembers& m, LONG openFunctions)
{
    return openFunctions > 0 || m.documentLocks > 0;
}

// Gives the lock back to the frame: from the call on the DTM no longer holds it (a request
// for it made meanwhile asks the frame again), whatever the frame answers; a refusal is
// reported (toolkit message 2004). A failure of the call is returned and the lock counts as
// held still.
HRESULT GiveBackDataSetLock(DtmMembers& m, IUnknown* identity, BSTR systemTag);
// The same without the report: *unlocked is the frame's answer.
HRESULT ReturnDataSetLock(DtmMembers& m, BSTR systemTag, VARIANT_BOOL* unlocked);

// Asks the frame for the lock, marked as asked (DtmMembers::lockAsked) while it waits.
HRESULT AskForDataSetLock(DtmMembers& m, BSTR systemTag, VARIANT_BOOL* granted);

// The DTM has no lock for its open user interfaces: each becomes read-only (9994 FALSE).
void TellUserInterfacesNotEditable(IUnknown* identity);
// The DTM holds the lock for its open user interfaces: each may edit (9994 with 1, as the
// unlock event tells it).
void TellUserInterfacesEditable(IUnknown* identity);

}  // namespace k7140
