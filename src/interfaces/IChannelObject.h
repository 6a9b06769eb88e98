// A channel object of the DTM: its owner, container, name, connections, readiness, and the
// notifications and commands the DTM sends it (the code as VT_UI4).
#pragma once

#include "platform/automation/dispatch.h"

struct IChannelObject : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187F2-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT GetActiveConnections(VARIANT* count) = 0;
    virtual HRESULT SetOwner(IUnknown* dtm) = 0;
    virtual HRESULT SetContainer(IUnknown* container) = 0;
    virtual HRESULT SetName(BSTR name) = 0;
    virtual HRESULT CanRelease(VARIANT_BOOL* ok) = 0;
    virtual HRESULT CheckReady() = 0;
    virtual HRESULT Notify(VARIANT code, VARIANT data) = 0;
    virtual HRESULT Execute(VARIANT code, VARIANT data) = 0;
};
inline constexpr const IID& IID_IChannelObject = IChannelObject::kIid;
