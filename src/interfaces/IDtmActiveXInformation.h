// The FDT interface that names the user interface (ActiveX control) of a function call.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmActiveXInformation : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1480-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classIdText) = 0;
    virtual HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) = 0;
};
inline constexpr const IID& IID_IDtmActiveXInformation = IDtmActiveXInformation::kIid;
