// The channel collection document of the DTM.
#pragma once

#include "platform/automation/dispatch.h"

struct IChannelCollection : IDispatch {
    static constexpr IID kIid = MakeGuid("{B2A9882F-93AD-4392-8C2F-29D08B1AB5CB}");

    virtual HRESULT GetChannelCollection(BSTR* document) = 0;
    virtual HRESULT SetChannelCollection(BSTR document) = 0;
    virtual HRESULT SetChannelFlag(VARIANT_BOOL value) = 0;
};
inline constexpr const IID& IID_IChannelCollection = IChannelCollection::kIid;
