// The built DTM module against the frame's DP-V1 channel and the simulated K71.40: online with
// the channel's reference, every read record holding the device's bytes, every write record
// leaving the device's memory equal to the data set, an online value reaching the device,
// offline, and a reconnect under a new reference.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/ISyncDeviceCommunication.h"
#include "lib/device_layout.h"
#include "lib/configured_dtm.h"
#include "lib/dtm_online.h"
#include "lib/frame_session.h"
#include "lib/record_address.h"
#include "platform/automation/scoped_variant.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/worker_notice.h"

namespace {

using Bytes = std::vector<BYTE>;

// The attribute field that StateFlags asks each parameter for; AValueAppliedOnlineReachesTheDevice
// checks bit 0x02 of the word it gives.
constexpr ULONG kStateFlagsField = 0x4000;

// Each test gets a registered module, a configured DTM given the channel built for it and the
// transmitter's station address, and the DTM's four interfaces. The tests reach the device only
// through these interfaces, and read the channel's request and answer logs afterwards.
class Dpv1ThroughTheModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every step of SetUp is an ASSERT, so a failure ends SetUp and gtest skips the test body
        // rather than running it on a half-built fixture.
        ASSERT_EQ(S_OK, session_.RegisterModule());
        configured_ = std::make_unique<frame::ConfiguredDtm>(u"TT 4711", u"planningEngineer",
                                                             frame::FrameSession::DefaultSettings());
        ASSERT_EQ(S_OK, configured_->Configured());
        IUnknown* dtm = configured_->Dtm();
        // The channel and its simulated transmitter are built for this DTM before the station
        // address is given; the connect in GoOnline goes through this channel.
        ASSERT_EQ(S_OK, session_.MakeChannel({}, dtm));
        ASSERT_EQ(S_OK, frame::GiveStationAddress(dtm, frame::kTransmitterStationAddress));
        ASSERT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(dtm_.GetAddressOf())));
        ASSERT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(access_.GetAddressOf())));
        ASSERT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(attributes_.GetAddressOf())));
        ASSERT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(sync_.GetAddressOf())));
    }
    // The interfaces are released first, then the channel's connections are closed, and only then
    // is the DTM destroyed. session_ and registry_ are members declared before configured_, so
    // they outlive it.
    void TearDown() override
    {
        sync_.Reset();
        attributes_.Reset();
        access_.Reset();
        dtm_.Reset();
        // SetUp may have stopped before MakeChannel, so there may be no channel to close.
        if (session_.Channel() != nullptr)
            session_.Channel()->CloseAll();
        configured_.reset();
    }

    frame::Dpv1Channel& Channel() { return *session_.Channel(); }
    frame::SimulatedTransmitter& Device() { return *session_.Transmitter(); }
    LONG State() { return configured_->State(); }

    // After this, the DTM is in state 12, has read its identification record at slot 0, index 27,
    // and every answer is in.
    void GoOnline()
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(S_OK, dtm_->SetCommunication(static_cast<IFdtCommunication*>(session_.Channel()), &done));
        EXPECT_EQ(VARIANT_TRUE, done);
        // The connect does not wait for its answer; the answer comes when the frame dispatches.
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return State() == 12; })) << State();
        // The DTM checks the device after every connection (its identification records read
        // online): the test's own reads come after.
        ASSERT_TRUE(k7140::test::PumpUntil([&] {
            // Counts every DP-V1 read of the identification record; the DTM may read it more than
            // once.
            std::size_t identification = 0;
            for (const frame::ChannelRequest& request : Channel().Requests())
                identification += request.fields && request.fields->element == frame::Dpv1Element::ReadRequest &&
                                  request.fields->slot == 0 && request.fields->index == 27;
            // Seeing the request alone is not enough: its answer may still be on its way, and a
            // test read made then would overlap the check.
            return identification > 0 && Channel().PendingInvokeIds() == 0;
        }));
        // Nothing is read or written before the check's verdict.
        ASSERT_TRUE(k7140::test::WorkerToldAll(configured_->Dtm(), *configured_->Log()));
    }

    // The record parameters whose address begins with prefix ("dr" read records, "dw" write records).
    std::vector<std::pair<ULONG, frame::RecordAddress>> Records(std::u16string_view prefix)
    {
        // Walks the parameters by position and keeps only those whose address text starts with the
        // prefix, for example "dr". A parameter whose id or address can't be fetched, or whose
        // address is not a string, is skipped. One that matches the prefix but doesn't parse is
        // reported as a failure, and the walk goes on.
        std::vector<std::pair<ULONG, frame::RecordAddress>> records;
        ScopedVariant count;
        EXPECT_EQ(S_OK, attributes_->GetParameterCount(count.Receive()));
        for (ULONG at = 0; at < count.Get().ulVal; ++at) {
            ScopedVariant id;
            ScopedVariant address;
            if (FAILED(attributes_->GetParameterIdAt(ScopedVariant(at).Get(), id.Receive())) ||
                FAILED(access_->GetParameterAddress(id.Get(), address.Receive())) || address.type() != VT_BSTR)
                continue;
            const std::u16string_view text(address.Get().bstrVal);
            // A text shorter than two characters yields a shorter substring, which never equals
            // the prefix.
            if (text.substr(0, 2) != prefix)
                continue;
            auto read = frame::ReadRecordAddress(text);
            EXPECT_TRUE(read) << id.Get().ulVal;
            if (read)
                records.emplace_back(id.Get().ulVal, std::move(*read));
        }
        return records;
    }

    // EXPECT rather than ASSERT, so a failed get still returns its (empty) value and the caller's
    // comparison fails with the id shown.
    ScopedVariant Value(ULONG id)
    {
        ScopedVariant value;
        EXPECT_EQ(S_OK, access_->GetParameterValue(ScopedVariant(id).Get(), value.Receive())) << id;
        return value;
    }

    // Only the type is asked for. If the call fails, VT_EMPTY comes back, and ElementValueBytes
    // gets that type.
    VARTYPE Type(ULONG id)
    {
        VARTYPE type = VT_EMPTY;
        access_->GetParameterInfo(ScopedVariant(id).Get(), nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr);
        return type;
    }

    // The attribute is converted to VT_UI4, so the caller can mask bits whatever variant type the
    // DTM gives.
    ULONG StateFlags(ULONG id)
    {
        ScopedVariant flags;
        ScopedVariant word;
        attributes_->GetParameterAttribute(ScopedVariant(id).Get(), ScopedVariant(kStateFlagsField).Get(), flags.Receive());
        VariantChangeType(word.Receive(), flags.ptr(), 0, VT_UI4);
        return word.Get().ulVal;
    }

    // The bytes the data set holds for a record: each element's value in the device's form.
    Bytes DataSetBytes(const frame::RecordAddress& address)
    {
        // Concatenates the elements in address order, each converted with its own size. A record
        // of a 1-byte and a 4-byte element gives 5 bytes, the order the device stores them in.
        Bytes bytes;
        for (const frame::RecordElement& element : address.elements) {
            const Bytes value = frame::ElementValueBytes(Value(element.id).Get(), Type(element.id), element.size);
            bytes.insert(bytes.end(), value.begin(), value.end());
        }
        return bytes;
    }

    // The request the DTM last handed the channel.
    frame::ChannelRequest LastRequest() { return Channel().Requests().back(); }

    ScopedRegistryFile registry_;
    frame::FrameSession session_;
    std::unique_ptr<frame::ConfiguredDtm> configured_;
    ComPtr<IDtm> dtm_;
    ComPtr<IParameterAccess2> access_;
    ComPtr<IParameterAttributes> attributes_;
    ComPtr<ISyncDeviceCommunication> sync_;
};

// Only a VT_UI1 SAFEARRAY with data gives bytes; anything else gives an empty vector. That vector
// differs from any non-empty record memory, so the comparison that uses it fails.
Bytes ArrayBytes(const VARIANT& value)
{
    if (value.vt != (VT_ARRAY | VT_UI1) || value.parray == nullptr)
        return {};
    const auto* data = static_cast<const BYTE*>(value.parray->pvData);
    return Bytes(data, data + value.parray->rgsabound[0].cElements);
}

// The first connection's reference is carried by the connect's read and disconnect. The reconnect
// opens a different one, and the checks at the end cover the requests and answers of both
// sessions.
TEST_F(Dpv1ThroughTheModule, OnlineWithTheChannelsReferenceOfflineAndAgainUnderANewOne)
{
    GoOnline();
    const auto connections = Channel().OpenConnections();
    ASSERT_EQ(1u, connections.size());
    const frame::ChannelRequest connect = Channel().Requests().front();
    ASSERT_TRUE(connect.fields);
    EXPECT_EQ(frame::Dpv1Element::ConnectRequest, connect.fields->element);
    EXPECT_EQ(frame::kTransmitterStationAddress, connect.fields->busAddress);
    EXPECT_EQ(std::u16string(frame::kProfibusDpv1ProtocolId), connect.protocolId);

    VARIANT_BOOL done = VARIANT_FALSE;
    // Parameter 343 is read only to see which reference the read carries.
    ASSERT_EQ(S_OK, access_->ReadDeviceParameterAndWait(ScopedVariant(ULONG{343}).Get(), &done));
    EXPECT_EQ(VARIANT_TRUE, done);
    EXPECT_EQ(connections[0], LastRequest().fields->reference);

    // The frame releases the channel once the DTM told it that it may.
    ASSERT_EQ(S_OK, dtm_->PrepareToReleaseCommunication(&done));
    ASSERT_TRUE(k7140::test::PumpUntil(
        [&] { return !configured_->Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); }));
    // State 9 is reached once the disconnect is done; the frame's release then takes the DTM to 8.
    EXPECT_EQ(9, State());
    EXPECT_EQ(frame::Dpv1Element::DisconnectRequest, LastRequest().fields->element);
    EXPECT_EQ(connections[0], LastRequest().fields->reference);
    EXPECT_TRUE(Channel().OpenConnections().empty());
    ASSERT_EQ(S_OK, dtm_->ReleaseCommunication(&done));
    EXPECT_EQ(8, State());

    GoOnline();
    const auto again = Channel().OpenConnections();
    ASSERT_EQ(1u, again.size());
    EXPECT_NE(connections[0], again[0]);
    // Every request valid and made on the frame's thread; every answer taken there.
    for (const frame::ChannelRequest& request : Channel().Requests()) {
        EXPECT_TRUE(request.documentError.empty()) << request.method << ": " << request.documentError;
        EXPECT_EQ(std::this_thread::get_id(), request.thread) << request.method;
    }
    for (const frame::ChannelAnswer& answer : Channel().Answers()) {
        EXPECT_EQ(S_OK, answer.callbackResult) << answer.method;
        EXPECT_EQ(std::this_thread::get_id(), answer.thread) << answer.method;
    }
}

// Each read record must equal the device's memory both as the record's byte array and as its
// elements' values put back together.
TEST_F(Dpv1ThroughTheModule, EveryReadRecordHoldsTheDevicesBytesAndEachParameterItsElement)
{
    GoOnline();
    // Holds the distinct (slot, index) pairs the reads went to. Its size matches the device's
    // record count only if no two read records share a record and none is left out.
    std::set<std::pair<BYTE, BYTE>> places;
    for (const auto& [id, address] : Records(u"dr")) {
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(S_OK, access_->ReadDeviceParameterAndWait(ScopedVariant(id).Get(), &done)) << id;
        EXPECT_EQ(VARIANT_TRUE, done) << id;
        const frame::ChannelRequest request = LastRequest();
        ASSERT_TRUE(request.fields) << id;
        places.emplace(request.fields->slot, request.fields->index);
        const auto memory = Device().RecordBytes(request.fields->slot, request.fields->index);
        ASSERT_TRUE(memory) << id;
        EXPECT_EQ(*memory, ArrayBytes(Value(id).Get())) << id;
        EXPECT_EQ(*memory, DataSetBytes(address)) << id;
    }
    // Each read went to a record of its own: the directory, slots and indexes agree.
    EXPECT_EQ(Device().RecordCount(), places.size());
    const auto tag = Value(frame::kTagParameter);
    ASSERT_EQ(VT_BSTR, tag.type());
    // A find result of 0 means the tag starts with this text; bytes after it are not checked.
    EXPECT_EQ(0u, std::u16string_view(tag.Get().bstrVal).find(u"TT-4711 boiler inlet"));
}

// Three values are stored offline, so the writes carry data the device did not have.
TEST_F(Dpv1ThroughTheModule, EveryWriteRecordLeavesTheDevicesMemoryEqualToTheDataSet)
{
    // Values the device does not hold yet, stored while offline.
    EXPECT_EQ(S_OK, access_->SetParameterValue(ScopedVariant(ULONG{317}).Get(), ScopedVariant(u"written tag").Get()));
    EXPECT_EQ(S_OK, access_->SetParameterValue(ScopedVariant(ULONG{323}).Get(), ScopedVariant(LONG{7}).Get()));
    EXPECT_EQ(S_OK, access_->SetParameterValue(ScopedVariant(ULONG{215}).Get(), ScopedVariant(2.5).Get()));
    GoOnline();
    for (const auto& [id, address] : Records(u"dw")) {
        VARIANT_BOOL done = VARIANT_FALSE;
        // The empty variant makes the DTM write the record from what its data set holds.
        ASSERT_EQ(S_OK, sync_->WriteParameterSync(ScopedVariant(id).Get(), ScopedVariant().Get(), &done)) << id;
        EXPECT_EQ(VARIANT_TRUE, done) << id;
        const frame::ChannelRequest request = LastRequest();
        ASSERT_TRUE(request.fields) << id;
        EXPECT_EQ(frame::Dpv1Element::WriteRequest, request.fields->element) << id;
        const auto memory = Device().RecordBytes(request.fields->slot, request.fields->index);
        ASSERT_TRUE(memory) << id;
        EXPECT_EQ(DataSetBytes(address), *memory) << id;
    }
    // The tag is sent as 32 bytes in the device's form.
    EXPECT_EQ(frame::ElementValueBytes(ScopedVariant(u"written tag").Get(), VT_BSTR, 32), Device().ElementBytes(317));
    EXPECT_EQ(Bytes({7}), Device().ElementBytes(323));
    // 2.5 is 1.25 × 2^1. As an IEEE-754 single that is sign 0, exponent 128 (0x80) and fraction
    // 0x200000, which gives 0x40200000, sent most significant byte first.
    EXPECT_EQ(Bytes({0x40, 0x20, 0x00, 0x00}), Device().ElementBytes(215));
}

// A one-byte element given a VT_I4 through the attribute writer holds it as its own type: the
// synchronous write of its record, and the asynchronous one that a write of another element of
// the record makes, carry it as its one byte.
TEST_F(Dpv1ThroughTheModule, AnElementGivenAnotherTypeReachesTheDeviceAtItsOwnWidth)
{
    // The search finds the first write record that holds both a one-byte VT_UI1 element and at
    // least one other element. Elements with id 0 carry no parameter and are skipped.
    GoOnline();
    // A write record with a one-byte element and another parameter beside it.
    ULONG record = 0, oneByte = 0, sibling = 0;
    for (const auto& [id, address] : Records(u"dw")) {
        ULONG narrow = 0, other = 0;
        for (const frame::RecordElement& element : address.elements) {
            if (element.id == 0)
                continue;
            if (narrow == 0 && element.size == 1 && Type(element.id) == VT_UI1)
                narrow = element.id;
            else
                other = element.id;
        }
        if (narrow != 0 && other != 0) {
            // The comma operator sets all three ids; the break keeps the first record that
            // qualifies.
            record = id, oneByte = narrow, sibling = other;
            break;
        }
    }
    ASSERT_NE(0u, record);
    const ScopedVariant valueField(ULONG{0x80});
    // The value is given as a VT_I4, yet the parameter must still read back as VT_UI1.
    const auto give = [&](LONG value) {
        ASSERT_EQ(S_OK, attributes_->SetParameterAttribute(ScopedVariant(oneByte).Get(), valueField.Get(),
                                                           ScopedVariant(value).Get()));
        EXPECT_EQ(VT_UI1, Value(oneByte).type());
    };

    give(5);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, sync_->WriteParameterSync(ScopedVariant(record).Get(), ScopedVariant().Get(), &done));
    EXPECT_EQ(VARIANT_TRUE, done);
    // A synchronous write of the whole record, checked on the element's single byte in device
    // memory.
    EXPECT_EQ(Bytes({5}), Device().ElementBytes(oneByte));

    give(6);
    done = VARIANT_FALSE;
    // The sibling's write starts an asynchronous write of the shared record. The test waits for no
    // pending invoke ids, then checks that the one-byte element went out as its latest value, 6.
    ASSERT_EQ(S_OK, access_->WriteDeviceParameter(ScopedVariant(sibling).Get(), Value(sibling).Get(), &done));
    EXPECT_EQ(VARIANT_TRUE, done);
    ASSERT_TRUE(k7140::test::PumpUntil([&] { return Channel().PendingInvokeIds() == 0; }));
    EXPECT_EQ(Bytes({6}), Device().ElementBytes(oneByte));
}

TEST_F(Dpv1ThroughTheModule, AValueAppliedOnlineReachesTheDevice)
{
    GoOnline();
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, access_->ApplyParameterValue(ScopedVariant(frame::kTagParameter).Get(),
                                                 ScopedVariant(u"TT-4712 boiler outlet").Get(), &done));
    EXPECT_EQ(VARIANT_TRUE, done);
    EXPECT_EQ(frame::ElementValueBytes(ScopedVariant(u"TT-4712 boiler outlet").Get(), VT_BSTR, 32),
              Device().ElementBytes(frame::kTagParameter));
    // After the apply, bit 0x02 of the tag's state flags is clear.
    EXPECT_EQ(0u, StateFlags(frame::kTagParameter) & 0x02);
}

// GoOnline is not used here: it waits for a device check to pass, and this device's check fails.
TEST_F(Dpv1ThroughTheModule, AForeignDeviceIsRefusedOnceTheDtmIdentifiesIt)
{
    frame::TransmitterOptions options;
    options.foreignDevice = true;
    ASSERT_EQ(S_OK, session_.MakeChannel(options, configured_->Dtm()));
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, dtm_->SetCommunication(static_cast<IFdtCommunication*>(session_.Channel()), &done));
    // Online first, then the identification records read, then a disconnect and state 9.
    const auto refusedAfterIdentifying = [&] {
        bool identified = false;
        bool disconnected = false;
        for (const frame::ChannelRequest& request : Channel().Requests()) {
            identified = identified || (request.fields && request.fields->element == frame::Dpv1Element::ReadRequest &&
                                        request.fields->slot == 0 && request.fields->index == 27);
            // A disconnect counts only once an identification read has come before it in the
            // request log. A disconnect that comes first leaves the lambda false.
            disconnected = disconnected || (identified && request.method == "DisconnectRequest");
        }
        return disconnected && State() == 9 && Channel().OpenConnections().empty();
    };
    EXPECT_TRUE(k7140::test::PumpUntil(refusedAfterIdentifying)) << State();
}

}  // namespace
