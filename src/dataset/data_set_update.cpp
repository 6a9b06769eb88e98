#include "dataset/data_set_update.h"

#include <utility>

namespace k7140 {
namespace {

ComPtr<IDataSetUpdate> UpdateOf(IUnknown* dtm)
{
    ComPtr<IDataSetUpdate> update;
    if (dtm != nullptr)
        dtm->QueryInterface(IID_IDataSetUpdate, reinterpret_cast<void**>(update.GetAddressOf()));
    return update;
}

}  // namespace

ScopedBulkUpdate::ScopedBulkUpdate(IUnknown* dtm) : update_(UpdateOf(dtm))
{
    if (update_)
        update_->SetBulkUpdate(VARIANT_TRUE);
}

ScopedBulkUpdate::~ScopedBulkUpdate()
{
    End();
}

HRESULT ScopedBulkUpdate::End()
{
    const ComPtr<IDataSetUpdate> update = std::move(update_);
    return update ? update->SetBulkUpdate(VARIANT_FALSE) : S_OK;
}

ScopedDependentUpdateHold::ScopedDependentUpdateHold(IUnknown* dtm) : update_(UpdateOf(dtm))
{
    if (update_)
        update_->HoldDependentUpdates(VARIANT_TRUE);
}

ScopedDependentUpdateHold::~ScopedDependentUpdateHold()
{
    if (update_)
        update_->HoldDependentUpdates(VARIANT_FALSE);
}

}  // namespace k7140
