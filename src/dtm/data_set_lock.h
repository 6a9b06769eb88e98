// The frame's lock of the data set, which the DTM holds while a function's view that edits the
// data set is open or a parameter document is being stored. One function brings the frame's
// lock to what these holders need (DtmPart::BringDataSetLockToHolders): every part that adds
// or removes a holder, or hears from the frame that the data set is free, calls it.
#pragma once

#include "dtm/dtm_members.h"

namespace k7140 {

// Whether the lock has a holder left: an open function view that counts for it (of
// openFunctions), or a parameter document being stored. The lock goes back only without one.
inline bool DataSetLockHasHolder(const DtmMembers& m, LONG openFunctions)
{
    return openFunctions > 0 || m.documentLocks > 0;
}

inline bool DataSetLockHeld(const DtmMembers& m) { return m.dataSetLock == DataSetLock::Held; }
// A LockDataSet or UnlockDataSet of the DTM is on its way to the frame.
inline bool DataSetLockOnItsWay(const DtmMembers& m)
{
    return m.dataSetLock == DataSetLock::Asking || m.dataSetLock == DataSetLock::GivingBack;
}

// The DTM has no lock for its open user interfaces: each becomes read-only (9994 FALSE).
void TellUserInterfacesNotEditable(IUnknown* identity);
// The DTM holds the lock for its open user interfaces: each may edit (9994 with 1, as the
// unlock event tells it).
void TellUserInterfacesEditable(IUnknown* identity);

}  // namespace k7140
