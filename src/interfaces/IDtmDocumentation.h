// The FDT documentation document.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmDocumentation : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D147C-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT GetDocumentation(BSTR functionCall, BSTR* document) = 0;
};
inline constexpr const IID& IID_IDtmDocumentation = IDtmDocumentation::kIid;
