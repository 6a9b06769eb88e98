// The DTM's control of its channels: release, initialization, notifications, persistence.
#pragma once

#include "platform/automation/dispatch.h"

struct IChannelControl : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187F7-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT CanReleaseChannels(VARIANT_BOOL* ok) = 0;
    virtual HRESULT InitializeChannelObjects(VARIANT_BOOL* done) = 0;
    virtual HRESULT NotifyChannelsOnline() = 0;
    virtual HRESULT ReleaseChannels(VARIANT_BOOL* released) = 0;
    virtual HRESULT NotifyChannels(VARIANT code, VARIANT data) = 0;
    virtual HRESULT GetChannelObject(VARIANT* key, IUnknown** object) = 0;
    virtual HRESULT InitNewChannels(VARIANT_BOOL* done) = 0;
    virtual HRESULT LoadChannels(IUnknown* stream, VARIANT_BOOL* done) = 0;
    virtual HRESULT SaveChannels(IUnknown* stream, VARIANT_BOOL* done) = 0;
    virtual HRESULT GetChannelReferences(BSTR* document) = 0;
};
inline constexpr const IID& IID_IChannelControl = IChannelControl::kIid;
// The channel part answers IChannelControl under this second id as well.
inline constexpr IID IID_IChannelControlAlias = MakeGuid("{5BB187F8-E852-452E-B82D-2A98B6549F78}");
