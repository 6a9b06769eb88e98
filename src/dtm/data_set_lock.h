// The frame's lock of the data set, which the DTM holds while a function's view that edits the
// data set is open or a parameter document is being stored. One function brings the frame's
// lock to what these holders need (DtmPart::BringDataSetLockToHolders): every part that adds
// or removes a holder, or hears from the frame that the data set is free, calls it.
#pragma once

#include "dtm/dtm_members.h"

namespace k7140 {

// The views hold no lock once PrepareToRelease has closed them, and none in a released DTM.
inline bool ViewsLetGo(const DtmMembers& m) { return m.releasesUnderway > 0 || m.state == kDtmStateReleased; }

// Whether the lock has a holder left: an open function view that counts for it (of
// openFunctions), or a parameter document being stored. The lock goes back only without one.
inline bool DataSetLockHasHolder(const DtmMembers& m, LONG openFunctions)
{
    return (openFunctions > 0 && !ViewsLetGo(m)) || m.documentLocks > 0;
}

inline bool DataSetLockHeld(const DtmMembers& m) { return m.dataSetLock == DataSetLock::Held; }
// The views that count for the lock may edit: the DTM holds the lock for them, and no other
// holder has said it locked the data set since. Asking for the lock or giving it back is not
// holding it.
inline bool ViewsMayEdit(const DtmMembers& m)
{
    return m.dataSetLock == DataSetLock::Held && !m.lockedByFrame && !ViewsLetGo(m);
}
// A LockDataSet or UnlockDataSet of the DTM is on its way to the frame.
inline bool DataSetLockOnItsWay(const DtmMembers& m)
{
    return m.dataSetLock == DataSetLock::Asking || m.dataSetLock == DataSetLock::GivingBack;
}

// The DTM has no lock for its open user interfaces: each becomes read-only (9994 FALSE). Both
// answer the last failure of a user interface told.
HRESULT TellUserInterfacesNotEditable(IUnknown* identity);
// The DTM holds the lock for its open user interfaces: each may edit (9994 with 1, as the
// unlock event tells it).
HRESULT TellUserInterfacesEditable(IUnknown* identity);

}  // namespace k7140
