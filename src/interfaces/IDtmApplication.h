// The FDT application interface. The DTM does not answer it to QueryInterface.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmApplication : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D147E-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT StartApplication(BSTR invokeId, BSTR functionCall, BSTR windowTitle, VARIANT_BOOL* result) = 0;
    virtual HRESULT ExitApplication(BSTR invokeId, VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IDtmApplication = IDtmApplication::kIid;
