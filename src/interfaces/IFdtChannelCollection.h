// The FDT collection of a DTM's channels: item by key, count and an enumerator.
#pragma once

#include "interfaces/IFdtChannel.h"
#include "platform/automation/dispatch.h"

struct IFdtChannelCollection : IDispatch {
    static constexpr IID kIid = MakeGuid("{E4F31A10-45BF-11D4-BBB3-0060080993FF}");

    virtual HRESULT Item(VARIANT key, IFdtChannel** channel) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
};
inline constexpr const IID& IID_IFdtChannelCollection = IFdtChannelCollection::kIid;
