// How a container configures a page-hosting view: the object its pages get, whether OK and
// Apply apply, its caption and help.
#pragma once

#include "platform/automation/dispatch.h"

struct IHostSettings : IDispatch {
    static constexpr IID kIid = MakeGuid("{3E7A51C4-8D02-4B6F-A9E3-5C1D7F20B846}");

    virtual HRESULT SetHostObject(IUnknown* hostObject) = 0;
    virtual HRESULT SetApplyAllowed(LONG allowed) = 0;
    virtual HRESULT SetCaption(BSTR caption) = 0;
    virtual HRESULT SetHelp(LONG context, BSTR file) = 0;
};
inline constexpr const IID& IID_IHostSettings = IHostSettings::kIid;
