// The frame's hosting of the DTM's user interfaces.
#pragma once

#include "platform/automation/dispatch.h"

struct IFdtActiveX : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1484-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) = 0;
    virtual HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IFdtActiveX = IFdtActiveX::kIid;
