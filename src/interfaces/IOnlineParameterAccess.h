// Device values read and written synchronously without entering the data set; online only.
#pragma once

#include "platform/automation/dispatch.h"

struct IOnlineParameterAccess : IDispatch {
    static constexpr IID kIid = MakeGuid("{5C9064AE-C854-4FD0-9BBE-4FC5E1CCD653}");

    virtual HRESULT ReadOnlineValue(VARIANT id, VARIANT* value) = 0;
    virtual HRESULT WriteOnlineValue(VARIANT id, VARIANT value) = 0;
};
inline constexpr const IID& IID_IOnlineParameterAccess = IOnlineParameterAccess::kIid;
