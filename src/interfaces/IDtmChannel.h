// The FDT channel interface of the DTM, and behind it the channel part's operations
// that only the DTM's own code calls.
#pragma once

#include "interfaces/IFdtChannelCollection.h"
#include "platform/automation/dispatch.h"

struct IDtmChannel : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1489-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT GetChannels(IFdtChannelCollection** collection) = 0;
    // Not part of the COM interface: for calls inside the DTM only.
    virtual HRESULT NotifyChannels(ULONG code, VARIANT data) = 0;
    virtual HRESULT GetChannelState(BSTR name, LONG* flags) = 0;
    virtual HRESULT GetChannelCount(LONG* count) = 0;
};
inline constexpr const IID& IID_IDtmChannel = IDtmChannel::kIid;
