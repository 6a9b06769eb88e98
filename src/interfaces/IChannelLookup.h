// Channels by name: adding, removing and their states.
#pragma once

#include "platform/automation/dispatch.h"

struct IChannelLookup : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187F9-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT AddChannel(BSTR name, BSTR clsid, VARIANT_BOOL* added) = 0;
    virtual HRESULT RemoveChannel(BSTR name, VARIANT_BOOL* removed) = 0;
    virtual HRESULT GetChannelState(BSTR name, VARIANT* flags) = 0;
    virtual HRESULT GetChannelCount(VARIANT* count) = 0;
};
inline constexpr const IID& IID_IChannelLookup = IChannelLookup::kIid;
