// The outside channel store: channel objects by key (the channel name as VT_BSTR).
#pragma once

#include "interfaces/IFdtChannel.h"
#include "platform/automation/dispatch.h"

struct IChannelStore : IDispatch {
    static constexpr IID kIid = MakeGuid("{97A37160-0F4F-11D6-8F3E-00105AD83182}");

    virtual HRESULT GetItem(VARIANT* key, IUnknown** item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Add(IFdtChannel* channel, VARIANT* key) = 0;
    virtual HRESULT Remove(VARIANT* key) = 0;
};
inline constexpr const IID& IID_IChannelStore = IChannelStore::kIid;
