// An FDT channel object: its parameters and the GUI of the channel.
#pragma once

#include "platform/automation/dispatch.h"

struct IFdtChannel : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1488-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* document) = 0;
    virtual HRESULT SetChannelParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IFdtChannel = IFdtChannel::kIid;
