// Updates of the data set that span many stores: the bulk update, which holds the frame's
// save request back until the outermost one ends, and the hold of the changes that follow
// from stored values (unit conversions and the device-rule chains), which a document store
// or an upload takes so that values arriving in catalogue order are not converted or
// corrected against a half-stored data set.
#pragma once

#include "platform/automation/dispatch.h"

struct IDataSetUpdate : IDispatch {
    static constexpr IID kIid = MakeGuid("{052C009C-EA21-4CB6-997B-BC1339F68607}");

    // TRUE raises the bulk-update count, FALSE lowers it (never below 0); when it is 0
    // again and the data set was modified, the save request held back goes to the frame.
    virtual HRESULT SetBulkUpdate(VARIANT_BOOL bulk) = 0;
    // TRUE takes a hold (and a bulk update); FALSE gives one back. When the last hold goes,
    // the previous units are taken from the unit parameters, the device-rule chains run once
    // as Config runs them, and then the bulk update ends. S_FALSE when no hold was taken.
    virtual HRESULT HoldDependentUpdates(VARIANT_BOOL hold) = 0;
    // Whether a hold is in force: unit conversions convert nothing and the chains wait.
    virtual HRESULT GetDependentUpdatesHeld(VARIANT_BOOL* held) = 0;
};
inline constexpr const IID& IID_IDataSetUpdate = IDataSetUpdate::kIid;
