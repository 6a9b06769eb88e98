// The channel part of the DTM object: its channels, their store and the channel documents.
//
// Until its behaviour is built, every operation answers E_NOTIMPL, except the
// notifications, which have nobody to reach yet and succeed.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/IDtmChannel.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IChannelLookup.h"
#include "interfaces/IChannelCollection.h"

namespace k7140 {

class ChannelPart : public DispatchImpl<IDtmChannel>, public DispatchImpl<IChannelControl>, public DispatchImpl<IChannelLookup>, public DispatchImpl<IChannelCollection>, protected DtmPart {
public:
    // IDtmChannel
    HRESULT GetChannels(IFdtChannelCollection** collection) override;
    HRESULT NotifyChannels(ULONG code, VARIANT data) override;
    HRESULT GetChannelState(BSTR name, LONG* flags) override;
    HRESULT GetChannelCount(LONG* count) override;
    // IChannelControl
    HRESULT CanReleaseChannels(VARIANT_BOOL* ok) override;
    HRESULT InitializeChannelObjects(VARIANT_BOOL* done) override;
    HRESULT NotifyChannelsOnline() override;
    HRESULT ReleaseChannels(VARIANT_BOOL* released) override;
    HRESULT NotifyChannels(VARIANT code, VARIANT data) override;
    HRESULT GetChannelObject(VARIANT* key, IUnknown** object) override;
    HRESULT InitNewChannels(VARIANT_BOOL* done) override;
    HRESULT LoadChannels(IUnknown* stream, VARIANT_BOOL* done) override;
    HRESULT SaveChannels(IUnknown* stream, VARIANT_BOOL* done) override;
    HRESULT GetChannelReferences(BSTR* document) override;
    // IChannelLookup
    HRESULT AddChannel(BSTR name, BSTR clsid, VARIANT_BOOL* added) override;
    HRESULT RemoveChannel(BSTR name, VARIANT_BOOL* removed) override;
    HRESULT GetChannelState(BSTR name, VARIANT* flags) override;
    HRESULT GetChannelCount(VARIANT* count) override;
    // IChannelCollection
    HRESULT GetChannelCollection(BSTR* document) override;
    HRESULT SetChannelCollection(BSTR document) override;
    HRESULT SetChannelFlag(VARIANT_BOOL value) override;
};

}  // namespace k7140
