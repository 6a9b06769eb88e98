// The FDT interface of a DTM user interface (the views): started and ended by the frame.
#pragma once

#include "interfaces/IDtm.h"
#include "platform/automation/dispatch.h"

struct IDtmActiveXControl : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1482-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IDtmActiveXControl = IDtmActiveXControl::kIid;
