// The data set's modified mark: report a change, and ask whether one is pending.
#pragma once

#include "platform/automation/dispatch.h"

struct IDataSetModified : IDispatch {
    static constexpr IID kIid = MakeGuid("{EE506FD1-EE5F-435A-8DC9-0080F56DB1E7}");

    virtual HRESULT SetModified(LONG flag) = 0;
    virtual HRESULT GetModified(LONG* modified) = 0;
};
inline constexpr const IID& IID_IDataSetModified = IDataSetModified::kIid;
