// The DTM's primary interface: the user level, and behind it the store of a transfer result.
#pragma once

#include "platform/automation/dispatch.h"

struct IUserLevel : IDispatch {
    static constexpr IID kIid = MakeGuid("{4DDF082D-D4C5-402B-BCD1-16960974DF4D}");

    virtual HRESULT GetUserLevel(LONG* level) = 0;
    // Not part of the COM interface: called by the data set's SetTransferResult only.
    virtual HRESULT StoreTransferResult(VARIANT_BOOL ok, ULONG id, VARIANT value, BSTR errorText) = 0;
};
inline constexpr const IID& IID_IUserLevel = IUserLevel::kIid;
