// Scoped forms of the DTM's IDataSetUpdate: the bulk update or the hold is taken when the
// holder is made and given back when it goes, on every exit path. A DTM that does not
// answer IDataSetUpdate gets neither.
#pragma once

#include "interfaces/IDataSetUpdate.h"
#include "platform/com/com_ptr.h"

namespace k7140 {

class ScopedBulkUpdate {
public:
    explicit ScopedBulkUpdate(IUnknown* dtm);
    ~ScopedBulkUpdate();
    ScopedBulkUpdate(const ScopedBulkUpdate&) = delete;
    ScopedBulkUpdate& operator=(const ScopedBulkUpdate&) = delete;

    // Ends the bulk update now, with the answer of its end (the save request it sends).
    HRESULT End();

private:
    ComPtr<IDataSetUpdate> update_;
};

// Unit conversions and the device-rule chains wait while it is held; its end runs the
// chains once over the values stored meanwhile.
class ScopedDependentUpdateHold {
public:
    explicit ScopedDependentUpdateHold(IUnknown* dtm);
    ~ScopedDependentUpdateHold();
    ScopedDependentUpdateHold(const ScopedDependentUpdateHold&) = delete;
    ScopedDependentUpdateHold& operator=(const ScopedDependentUpdateHold&) = delete;

private:
    ComPtr<IDataSetUpdate> update_;
};

}  // namespace k7140
