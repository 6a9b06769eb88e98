// The FDT interface through which the frame tells a DTM of changes made outside it.
#pragma once

#include "platform/automation/dispatch.h"

struct IFdtEvents : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1478-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT OnChildParameterChanged(BSTR systemTag) = 0;
    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR document) = 0;
    virtual HRESULT OnLockDataSet(BSTR systemTag, BSTR holder) = 0;
    virtual HRESULT OnUnlockDataSet(BSTR systemTag, BSTR holder, VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IFdtEvents = IFdtEvents::kIid;
