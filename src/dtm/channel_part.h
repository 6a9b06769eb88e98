// The channel part of the DTM object: its channel list, the outside channel store that keeps
// the channel objects (and is the frame's FDT channel collection), and the channels-modified
// flag; IDtmChannel for the frame and three private interfaces through which the rest of the
// DTM adds, removes, initialises, notifies, persists and releases channels.
//
// Every method runs on the frame's thread (the worker reaches it through its marshalled
// pointer). A channel object may call back into the DTM while it is being called, so the
// list is walked by snapshot where objects are called.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dtm/channel_entry.h"
#include "dtm/dtm_part.h"
#include "interfaces/IChannelCollection.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IChannelLookup.h"
#include "interfaces/IChannelStore.h"
#include "interfaces/IDtmChannel.h"

namespace k7140 {

// Channel state flags of GetChannelState.
inline constexpr LONG kChannelListed = 0x1;
inline constexpr LONG kChannelHasChildDtms = 0x2;

// How long the release check waits for one channel to close its connections.
inline constexpr DWORD kChannelReleaseWaitMs = 60000;

class ChannelPart : public DispatchImpl<IDtmChannel>,
                    public DispatchImpl<IChannelControl>,
                    public DispatchImpl<IChannelLookup>,
                    public DispatchImpl<IChannelCollection>,
                    protected DtmPart {
public:
    ChannelPart();
    ~ChannelPart();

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

    // The channel list as it stands, for tests.
    const std::vector<ChannelEntry>& ListedChannels() const { return channels_.Entries(); }
    bool ChannelsModified() const { return channelsModified_ != 0; }
    // The release check's wait for each channel with open connections; tests shorten it.
    void SetChannelReleaseWait(DWORD milliseconds) { releaseWaitMs_ = milliseconds; }

protected:
    // The operations of the channel base that the other parts of the DTM use.
    // Adds a channel by name and CLSID text; notify marks the data set and the channels modified.
    HRESULT AddChannel(BSTR name, BSTR clsidText, bool notify, VARIANT_BOOL* added);
    // Removes a listed channel without child DTMs; S_FALSE for any other; *removed written
    // only when it went.
    HRESULT RemoveChannel(BSTR name, bool notify, VARIANT_BOOL* removed);
    HRESULT RemoveChannelEntry(std::u16string_view name, VARIANT_BOOL* removed);
    HRESULT InitChannelObject(IUnknown* object, BSTR name, VARIANT_BOOL* done);
    HRESULT CountChildNodes(BSTR name, LONG* count);
    HRESULT GetChannelObjectAt(LONG index, IUnknown** object);
    // The index of the channel, or -1.
    LONG FindChannel(std::u16string_view name) const;
    HRESULT CheckChannelRelease(VARIANT_BOOL* ok);

    // A load replaces the list and the store only once it has read the whole section; what it
    // replaced is kept until the load of the whole stream is accepted or undone.
    void PutPreviousChannelsBack();
    void DropPreviousChannels();

    // Marks the data set modified (the change report's NotifyParameterChanged with 1).
    virtual HRESULT MarkDataSetModified() = 0;

private:
    // The store's object of a channel, or null.
    ComPtr<IUnknown> ChannelObject(std::u16string_view name) const;
    HRESULT DtmState(LONG* state);
    // Creates a channel object of the class, stores it under the name and lists it.
    HRESULT CreateStoredChannel(IChannelStore* store, const std::u16string& name, REFCLSID clsid,
                                IUnknown** object);
    // Creates and stores the object of a loaded entry and appends the entry to list.
    HRESULT AddLoadedChannel(IChannelStore* store, ChannelEntry entry, ChannelList* list);
    // The names of the list as it stands, to walk while channel objects are called.
    std::vector<std::u16string> ChannelNames() const;
    // One pass of the release check over the channels; see channel_release.cpp.
    HRESULT AskChannelsToRelease(bool* activeConnections, VARIANT_BOOL* mayRelease);
    HRESULT CloseChannelConnections();

    ChannelList channels_;
    ComPtr<IChannelStore> store_;
    LONG channelsModified_ = 0;
    DWORD releaseWaitMs_ = kChannelReleaseWaitMs;

    struct PreviousChannels {
        bool held = false;
        ChannelList channels;
        ComPtr<IChannelStore> store;
    } previous_;
};

}  // namespace k7140
