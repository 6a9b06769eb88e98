// Events of an embedded parameter control, reported to the page or view that owns it.
#pragma once

#include "platform/automation/dispatch.h"

struct IParameterControlEvents : IDispatch {
    static constexpr IID kIid = MakeGuid("{9BFCD690-DF7C-11D7-90D5-00105AD83182}");

    virtual HRESULT OnControlEvent(LONG controlId, LONG event, VARIANT data) = 0;
};
inline constexpr const IID& IID_IParameterControlEvents = IParameterControlEvents::kIid;
