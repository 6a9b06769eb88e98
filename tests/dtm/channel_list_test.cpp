// The DTM's channel list with the frame's channel components: adding and removing by state
// and child DTMs, the channel objects' initialisation and notifications, and going online.
#include <gtest/gtest.h>

#include "dtm/channel_test_dtm.h"
#include "platform/automation/enum_variant.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

using ChannelListTest = ChannelTest;

const std::u16string kInitialised = u"SetOwner\nSetContainer\nSetName ChannelId_A\nNotify 9984";

TEST_F(ChannelListTest, AddingFollowsTheDtmState)
{
    // Before a data set there is no channel store: nothing is created.
    DtmUnderTest created;
    ComPtr<IChannelLookup> lookup;
    created.dtm->QueryInterface(IID_PPV_ARGS(lookup.GetAddressOf()));
    VARIANT_BOOL added = VARIANT_TRUE;
    ScopedBstr name(u"ChannelId_A"), clsid(ProcessChannelClsid());
    EXPECT_EQ(E_FAIL, lookup->AddChannel(name.Get(), clsid.Get(), &added));
    EXPECT_EQ(VARIANT_FALSE, added);
    EXPECT_TRUE(created.self->ListedChannels().empty());

    // A new data set lists the channel and leaves its object to the initialisation.
    ChannelDtm fresh(kStateNewDataSet);
    EXPECT_EQ(S_OK, fresh.Add(u"ChannelId_A"));
    EXPECT_EQ(VARIANT_TRUE, fresh.lastAdded);
    EXPECT_EQ(std::vector<std::u16string>{u"ChannelId_A"}, fresh.Names());
    EXPECT_EQ(u"", fresh.Calls(u"ChannelId_A"));
    EXPECT_FALSE(fresh.self->ChannelsModified());

    // Configured: the object is initialised at once, the data set and the channels are modified.
    ChannelDtm d;
    const std::size_t saves = d.SaveRequests();
    EXPECT_EQ(S_OK, d.Add(u"ChannelId_A"));
    EXPECT_EQ(VARIANT_TRUE, d.lastAdded);
    EXPECT_EQ(kInitialised, d.Calls(u"ChannelId_A"));
    EXPECT_TRUE(d.self->ChannelsModified());
    EXPECT_EQ(saves + 1, d.SaveRequests());

    // A listed name is not added again; a name in other letters is another channel.
    EXPECT_EQ(S_OK, d.Add(u"ChannelId_A"));
    EXPECT_EQ(VARIANT_FALSE, d.lastAdded);
    EXPECT_EQ(S_OK, d.Add(u"channelid_a"));
    EXPECT_EQ(VARIANT_TRUE, d.lastAdded);
    EXPECT_EQ(6u, d.Names().size());  // the four configured channels and the two added
}

TEST_F(ChannelListTest, ClassTextsAndClassesThatCannotBeChannels)
{
    TestChannelClasses classes;
    ChannelDtm d;
    const std::size_t listed = d.Names().size();
    const struct {
        const char16_t* name;
        std::u16string clsid;
        HRESULT expected;
    } cases[] = {
        {u"lower case", u"448b0e67-5c5f-4fe9-b81a-daad35b6d5ec", S_OK},
        {u"braces", u"{448B0E67-5C5F-4FE9-B81A-DAAD35B6D5EC}", CO_E_CLASSSTRING},
        {u"short", u"448B0E67-5C5F-4FE9-B81A-DAAD35B6D5E", CO_E_CLASSSTRING},
        {u"no hyphens", u"448B0E675C5F4FE9B81ADAAD35B6D5EC0000", CO_E_CLASSSTRING},
        {u"not hexadecimal", u"448B0E67-5C5F-4FE9-B81A-DAAD35B6D5EG", CO_E_CLASSSTRING},
        {u"fullwidth digit", u"448B0E67-5C5F-4FE9-B81A-DAAD35B6D5E\uFF10", CO_E_CLASSSTRING},
        {u"not registered", u"00000000-0000-0000-0000-000000000001", REGDB_E_CLASSNOTREG},
        {u"no IFdtChannel", TestChannelClsid(TestChannelKind::WithoutFdtChannel), E_FAIL},
        {u"", ProcessChannelClsid(), E_INVALIDARG},
    };
    std::size_t expectedCount = listed;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(c.expected, d.Add(c.name, c.clsid));
        expectedCount += c.expected == S_OK ? 1 : 0;
        EXPECT_EQ(expectedCount, d.Names().size());
    }
    // A channel without IChannelObject is listed but never initialised.
    EXPECT_EQ(S_OK, d.Add(u"plain", TestChannelClsid(TestChannelKind::WithoutChannelObject)));
    EXPECT_EQ(VARIANT_FALSE, d.lastAdded);
    EXPECT_EQ(expectedCount + 1, d.Names().size());
}

TEST_F(ChannelListTest, AChannelWithChildDtmsStays)
{
    ChannelDtm d;
    d.frameSide->Settings().childDtms[u"TT 101/ChannelId_M0_C0"] = {u"TT 201", u"TT 202 & Co"};
    ScopedBstr busy(u"ChannelId_M0_C0"), free(u"ChannelId_M0_C1"), unknown(u"nothing");
    LONG flags = -1;
    EXPECT_EQ(S_OK, d.channels->GetChannelState(busy.Get(), &flags));
    EXPECT_EQ(kChannelListed | kChannelHasChildDtms, flags);
    EXPECT_EQ(S_OK, d.channels->GetChannelState(free.Get(), &flags));
    EXPECT_EQ(kChannelListed, flags);
    EXPECT_EQ(S_OK, d.channels->GetChannelState(unknown.Get(), &flags));
    EXPECT_EQ(0, flags);
    const auto asked = d.frame->CallsOf("GetChildNodes");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(u"TT 101", asked.back().systemTag);
    EXPECT_EQ(u"TT 101/ChannelId_M0_C1", asked.back().text);

    d.self->SetChannelFlag(VARIANT_FALSE);
    EXPECT_EQ(S_OK, d.Remove(u"ChannelId_M0_C0"));
    EXPECT_EQ(VARIANT_FALSE, d.lastRemoved);
    EXPECT_FALSE(d.self->ChannelsModified());
    EXPECT_EQ(S_OK, d.Remove(u"ChannelId_M0_C1"));
    EXPECT_EQ(VARIANT_TRUE, d.lastRemoved);
    EXPECT_TRUE(d.self->ChannelsModified());
    EXPECT_EQ(S_OK, d.Remove(u"nothing"));
    EXPECT_EQ(VARIANT_FALSE, d.lastRemoved);
    EXPECT_EQ((std::vector<std::u16string>{u"ChannelId_M0_C0", u"ChannelId_M1_C0", u"ChannelId_M1_C1"}), d.Names());
    EXPECT_EQ(nullptr, d.Object(u"ChannelId_M0_C1"));

    // Without the frame's topology the state of a listed channel cannot be told.
    ChannelDtm early(kStateNewDataSet);
    early.Add(u"ChannelId_A");
    ScopedBstr a(u"ChannelId_A");
    EXPECT_EQ(E_POINTER, early.channels->GetChannelState(a.Get(), &flags));
    EXPECT_EQ(kChannelListed, flags);
    EXPECT_EQ(E_POINTER, early.Remove(u"ChannelId_A"));
}

TEST_F(ChannelListTest, TheFrameGetsTheCollectionOnlyOnceTheDtmHasItsData)
{
    ChannelDtm six(kStateEnvironmentSet);
    IFdtChannelCollection* untouched = reinterpret_cast<IFdtChannelCollection*>(0x1);
    EXPECT_EQ(S_FALSE, six.channels->GetChannels(&untouched));
    EXPECT_EQ(reinterpret_cast<IFdtChannelCollection*>(0x1), untouched);

    // A DTM whose data set came without the persistence has no store.
    DtmUnderTest bare;
    bare.state->SetState(kStateNewDataSet);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ScopedBstr tag(u"TT 9"), type(kDeviceType);
    bare.dtm->Environment(tag.Get(), bare.container.Get(), &ok);
    bare.dtm->InitNew(type.Get(), &ok);
    ComPtr<IDtmChannel> channels;
    bare.dtm->QueryInterface(IID_PPV_ARGS(channels.GetAddressOf()));
    ComPtr<IFdtChannelCollection> none;
    EXPECT_EQ(E_UNEXPECTED, channels->GetChannels(none.GetAddressOf()));

    // Configured: the four channels in the order they were added, by name and by enumeration.
    ChannelDtm d;
    ComPtr<IFdtChannelCollection> collection;
    ASSERT_EQ(S_OK, d.channels->GetChannels(collection.GetAddressOf()));
    LONG count = 0;
    ASSERT_EQ(S_OK, collection->get_Count(&count));
    EXPECT_EQ(4, count);
    ComPtr<IUnknown> enumerator;
    ASSERT_EQ(S_OK, collection->get__NewEnum(enumerator.GetAddressOf()));
    ComPtr<IEnumVARIANT> items;
    ASSERT_EQ(S_OK, enumerator->QueryInterface(IID_PPV_ARGS(items.GetAddressOf())));
    std::vector<std::u16string> names;
    for (;;) {
        ScopedVariant item;
        ULONG fetched = 0;
        if (items->Next(1, item.Receive(), &fetched) != S_OK)
            break;
        ASSERT_EQ(VT_DISPATCH, item.type());
        ComPtr<frame::IProcessChannelControl> channel;
        ASSERT_EQ(S_OK, item.Get().pdispVal->QueryInterface(IID_PPV_ARGS(channel.GetAddressOf())));
        ScopedBstr name;
        channel->GetName(name.Receive());
        names.emplace_back(name.View());
    }
    EXPECT_EQ(d.Names(), names);
    ComPtr<IFdtChannel> second;
    ASSERT_EQ(S_OK, collection->Item(ScopedVariant(u"ChannelId_M0_C1"), second.GetAddressOf()));
    ComPtr<IUnknown> secondIdentity;
    second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(secondIdentity.GetAddressOf()));
    EXPECT_EQ(d.Object(u"ChannelId_M0_C1").Get(), secondIdentity.Get());
}

TEST_F(ChannelListTest, ChannelsAreInitialisedWithTheOwnerAndToldEveryNotification)
{
    ChannelDtm d;
    ComPtr<frame::IProcessChannelControl> channel = d.Channel(u"ChannelId_M0_C0");
    ASSERT_NE(nullptr, channel);
    ComPtr<IUnknown> owner, identity;
    ASSERT_EQ(S_OK, channel->GetOwner(owner.GetAddressOf()));
    d.dtm->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.GetAddressOf()));
    ComPtr<IUnknown> ownerIdentity;
    ASSERT_NE(nullptr, owner);
    owner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ownerIdentity.GetAddressOf()));
    EXPECT_EQ(identity.Get(), ownerIdentity.Get());
    EXPECT_EQ(u"SetOwner\nSetContainer\nSetName ChannelId_M0_C0\nNotify 9984\nSetChannelParameters\nSetModuleIndex 0",
              d.Calls(u"ChannelId_M0_C0"));

    // Every notification of the DTM reaches every channel, also through IChannelControl.
    EXPECT_EQ(S_OK, d.state->NotifyAll(9996, ScopedVariant(u"folder")));
    EXPECT_EQ(S_OK, d.control->NotifyChannels(ScopedVariant(u"9993"), ScopedVariant()));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, d.control->NotifyChannels(ScopedVariant(u"code"), ScopedVariant()));
    for (const std::u16string& name : d.Names()) {
        const std::u16string calls = d.Calls(name);
        EXPECT_NE(std::u16string::npos, calls.find(u"\nNotify 9996\nNotify 9993"));
        EXPECT_EQ(std::u16string::npos, calls.find(u"Execute"));
    }
}

TEST_F(ChannelListTest, ALoadedDataSetInitialisesItsChannelsAtEnvironment)
{
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()));
    {
        ChannelDtm saved;
        saved.Add(u"ChannelId_A");
        ASSERT_EQ(S_OK, saved.persist->Save(stream.Get(), TRUE));
        VARIANT_BOOL ok = VARIANT_FALSE;
        saved.dtm->PrepareToRelease(&ok);
    }
    ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr));
    DtmUnderTest d;
    ComPtr<IPersistStreamInit> persist;
    d.dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()));
    ASSERT_EQ(S_OK, persist->Load(stream.Get()));
    ASSERT_EQ(kStateLoaded, d.State());
    ASSERT_EQ(5u, d.self->ListedChannels().size());
    ComPtr<IChannelControl> control;
    d.dtm->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
    const auto calls = [&](const char16_t* name) {
        ComPtr<IUnknown> object;
        control->GetChannelObject(ScopedVariant(name).AsInput(), object.GetAddressOf());
        ComPtr<frame::IProcessChannelControl> channel;
        object->QueryInterface(IID_PPV_ARGS(channel.GetAddressOf()));
        ScopedBstr text;
        channel->GetCalls(text.Receive());
        return std::u16string(text.View());
    };
    EXPECT_EQ(u"Load", calls(u"ChannelId_A"));

    VARIANT_BOOL ok = VARIANT_FALSE;
    ScopedBstr tag(u"TT 101");
    ASSERT_EQ(S_OK, d.dtm->Environment(tag.Get(), d.container.Get(), &ok));
    EXPECT_EQ(kStateDataComplete, d.State());
    EXPECT_EQ(u"Load\nSetOwner\nSetContainer\nSetName ChannelId_A\nNotify 9984\nNotify 9992", calls(u"ChannelId_A"));
    EXPECT_EQ(u"Load\nSetOwner\nSetContainer\nSetName ChannelId_M1_C1\nNotify 9984\nNotify 9992",
              calls(u"ChannelId_M1_C1"));
}

TEST_F(ChannelListTest, OnlineNotification)
{
    // Without channels there is nobody to tell: the DTM goes online.
    ChannelDtm empty(kStateEnvironmentSet);
    EXPECT_EQ(E_UNEXPECTED, empty.control->NotifyChannelsOnline());  // state 6: no collection yet
    empty.Advance(kStateDataComplete);
    EXPECT_EQ(S_OK, empty.control->NotifyChannelsOnline());

    ChannelDtm d;
    d.Channel(u"ChannelId_M0_C0")->SetRefusals(FALSE, TRUE);
    d.Channel(u"ChannelId_M1_C0")->SetRefusals(FALSE, TRUE);
    EXPECT_EQ(S_OK, d.control->NotifyChannelsOnline());
    EXPECT_EQ(std::u16string::npos, d.Calls(u"ChannelId_M0_C0").find(u"Execute 9987"));
    EXPECT_NE(std::u16string::npos, d.Calls(u"ChannelId_M0_C1").find(u"CheckReady\nExecute 9987"));

    // No channel ready: E_FAIL.
    d.Channel(u"ChannelId_M0_C1")->SetRefusals(FALSE, TRUE);
    d.Channel(u"ChannelId_M1_C1")->SetRefusals(FALSE, TRUE);
    EXPECT_EQ(E_FAIL, d.control->NotifyChannelsOnline());

    // The walk ends at the first item without IChannelObject.
    TestChannelClasses classes;
    ChannelDtm mixed(kStateDataComplete);
    mixed.Add(u"plain", TestChannelClsid(TestChannelKind::WithoutChannelObject));
    mixed.Add(u"ready");
    EXPECT_EQ(E_FAIL, mixed.control->NotifyChannelsOnline());
    EXPECT_EQ(std::u16string::npos, mixed.Calls(u"ready").find(u"CheckReady"));
}

TEST_F(ChannelListTest, TheWorkerTellsTheChannelsWhenTheDeviceIsConnected)
{
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready);
        ChannelDtm d;
        d.self->acceptCommunication = true;
        d.self->connectSucceeds = true;
        for (const std::u16string& name : d.Names())
            d.Channel(name)->SetRefusals(FALSE, ready ? FALSE : TRUE);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.dtm->SetCommunication(d.container.Get(), &ok));
        ASSERT_TRUE(PumpUntil([&] { return d.Calls(u"ChannelId_M1_C1").find(u"CheckReady") != std::u16string::npos; }));
        // Ready channels keep the DTM going online; refusing ones send it back to state 9.
        EXPECT_TRUE(PumpUntil([&] { return d.State() == (ready ? kStateGoingOnline : kStateCommunicationSet); }));
        EXPECT_EQ(ready, d.Calls(u"ChannelId_M0_C0").find(u"Execute 9987") != std::u16string::npos);
    }
}

TEST_F(ChannelListTest, ReleaseEmptiesTheListAndLetsTheStoreGo)
{
    ChannelDtm d;
    ComPtr<IFdtChannelCollection> held;
    ASSERT_EQ(S_OK, d.channels->GetChannels(held.GetAddressOf()));
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, d.dtm->PrepareToRelease(&ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_TRUE(d.self->ListedChannels().empty());
    ComPtr<IUnknown> object;
    EXPECT_EQ(E_UNEXPECTED, d.control->GetChannelObject(ScopedVariant(u"ChannelId_M0_C0").AsInput(), object.GetAddressOf()));
    LONG left = 0;
    held->get_Count(&left);
    EXPECT_EQ(4, left);  // the frame's reference keeps the store, the DTM no longer does
}

}  // namespace
}  // namespace k7140::test
