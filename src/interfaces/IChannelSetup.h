// The parameters a channel object takes from its channel document.
#pragma once

#include "platform/automation/dispatch.h"

struct IChannelSetup : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187A8-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT SetChannelParameters(BSTR document, VARIANT value) = 0;
};
inline constexpr const IID& IID_IChannelSetup = IChannelSetup::kIid;
