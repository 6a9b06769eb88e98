// Going offline against the simulated K71.40 while one of the DTM's channels holds an open
// connection: the user is asked whether to end the connections before the DTM disconnects.
// No keeps the DTM online with its connection whole, and it still reads from the device;
// Yes has the channel close its connections and takes the DTM offline.
#include "channels/process_channel_control.h"
#include "integration/online_module.h"
#include "interfaces/IChannelControl.h"

namespace k7140::test {
namespace {

constexpr ULONG kTagReadRecord = 318;

struct OfflineCase {
    const char* name;
    const char16_t* button;  // the user's answer to the close-connections question
    LONG endState;
    bool channelKeepsConnections;
};

class GoingOfflineWithOpenConnections : public OnlineModule, public ::testing::WithParamInterface<OfflineCase> {
protected:
    ComPtr<frame::IProcessChannelControl> FirstChannel()
    {
        ComPtr<frame::IProcessChannelControl> channel;
        if (self_ == nullptr || self_->ListedChannels().empty())
            return channel;
        ComPtr<IChannelControl> control = configured_->As<IChannelControl>();
        if (control == nullptr)
            return channel;
        ScopedVariant key(std::u16string_view{self_->ListedChannels().front().name});
        ComPtr<IUnknown> object;
        if (SUCCEEDED(control->GetChannelObject(key.AsInput(), object.GetAddressOf())) && object)
            object->QueryInterface(IID_PPV_ARGS(channel.GetAddressOf()));
        return channel;
    }
    static std::u16string Calls(frame::IProcessChannelControl* channel)
    {
        ScopedBstr calls;
        channel->GetCalls(calls.Receive());
        return std::u16string(calls.View());
    }
    std::size_t Questions() { return Log()->CallsOf("UserDialog").size(); }
};

TEST_P(GoingOfflineWithOpenConnections, TheUsersAnswerDecidesAndTheDtmStaysUsable)
{
    const OfflineCase& row = GetParam();
    StartOnline(u"planningEngineer", {}, true);
    const ComPtr<frame::IProcessChannelControl> channel = FirstChannel();
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->SetActiveConnections(1, VT_UI4), S_OK);
    const auto connection = Channel().OpenConnections();
    ASSERT_EQ(connection.size(), 1u);
    const std::size_t disconnects = TransactionCount(frame::Dpv1Element::DisconnectRequest);
    const std::size_t questions = Questions();
    Frame().dialogScript = {row.button};

    VARIANT_BOOL done = VARIANT_FALSE;
    const std::size_t told = Log()->CallsOf("OnPreparedToReleaseCommunication").size();
    ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&done), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Log()->CallsOf("OnPreparedToReleaseCommunication").size() > told; }));
    ASSERT_TRUE(PumpUntil([&] { return State() == row.endState; })) << State();

    EXPECT_EQ(Questions(), questions + 1);  // asked once, before anything was closed
    EXPECT_TRUE(Frame().dialogScript.empty());
    EXPECT_EQ(Calls(channel.Get()).find(u"Execute 9990") == std::u16string::npos, row.channelKeepsConnections);
    if (row.channelKeepsConnections) {
        // Online as before, on the same connection, and nothing was sent to end it.
        EXPECT_EQ(Channel().OpenConnections(), connection);
        EXPECT_EQ(TransactionCount(frame::Dpv1Element::DisconnectRequest), disconnects);
        const std::size_t from = Channel().Requests().size();
        Device().SetRecordBytes(Place(kTagReadRecord).first, Place(kTagReadRecord).second,
                                Bytes(32, static_cast<BYTE>('N')));
        ASSERT_EQ(access_->ReadDeviceParameterAndWait(kTagReadRecord, &done), S_OK);
        EXPECT_EQ(done, VARIANT_TRUE);
        ASSERT_EQ(Requests(kTagReadRecord, from).size(), 1u);
        EXPECT_EQ(Requests(kTagReadRecord, from).front().fields->reference, connection.front());
        EXPECT_EQ(DataSetBytes(kTagReadRecord), DeviceBytes(kTagReadRecord));
        EXPECT_EQ(State(), 12);
    } else {
        EXPECT_TRUE(Channel().OpenConnections().empty());
        EXPECT_EQ(TransactionCount(frame::Dpv1Element::DisconnectRequest), disconnects + 1);
        EXPECT_EQ(done, VARIANT_TRUE);
        // The frame may now take the communication back, and the DTM goes online again.
        ASSERT_EQ(dtm_->ReleaseCommunication(&done), S_OK);
        EXPECT_EQ(done, VARIANT_TRUE);
        EXPECT_EQ(State(), 8);
        ASSERT_TRUE(Connect());
        EXPECT_TRUE(PumpUntil([&] { return State() == 12; })) << State();
    }
}

INSTANTIATE_TEST_SUITE_P(TheUsersAnswer, GoingOfflineWithOpenConnections,
                         ::testing::Values(OfflineCase{"No", u"buttonNo", 12, true},
                                           OfflineCase{"Yes", u"buttonYes", 9, false}),
                         [](const ::testing::TestParamInfo<OfflineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7140::test
