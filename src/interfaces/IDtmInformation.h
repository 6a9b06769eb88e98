// The FDT DTM information document.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmInformation : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D147F-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT GetInformation(BSTR* dtmInformation) = 0;
};
inline constexpr const IID& IID_IDtmInformation = IDtmInformation::kIid;
