// Going online and offline the way the frame takes a DTM there: SetCommunication connects
// through worker event 10, PrepareToReleaseCommunication disconnects through worker event 11,
// with the frame's answers coming inline or posted, late or never.
#include "comm/comm_test_dtm.h"
#include "dtm/worker_events.h"
#include "interfaces/IDtm.h"
#include "lib/dtm_life.h"
#include "lib/frame_container.h"
#include "platform/persist/persist.h"
#include "platform/system/system.h"
#include "support/frame_components.h"

namespace k7140::test {
namespace {

class GoingOnline : public CommunicationTest {
protected:
    void SetUp() override
    {
        CommunicationTest::SetUp();
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container_.GetAddressOf()), log_, settings);
        dtm_ = static_cast<IDtm*>(self);
        // A new data set, with the channel store from the frame's components.
        ASSERT_EQ(static_cast<IPersistStreamInit*>(self)->InitNew(), S_OK);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->Environment(ScopedBstr(u"TT-1").Get(), container_.Get(), &result), S_OK);
        ASSERT_EQ(dtm_->InitNew(ScopedBstr(frame::kK7140DeviceType).Get(), &result), S_OK);
        ASSERT_EQ(dtm_->Config(ScopedBstr(frame::UserInformationDocument(u"planningEngineer")).Get(), &result), S_OK);
        ASSERT_EQ(State(), 8);
    }
    void TearDown() override
    {
        self->M().worker.StopWorkerThread();
        container_.Reset();
        CommunicationTest::TearDown();
    }
    // IDtm::SetCommunication with the test channel; its auto-connect runs through the worker.
    void SetCommunication()
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->SetCommunication(ChannelObject(), &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
    }
    // Until the worker has told the frame, after its disconnect job (worker event 11) is done.
    void GoOffline()
    {
        const std::size_t told = log_->CallsOf("OnPreparedToReleaseCommunication").size();
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
        ASSERT_TRUE(PumpUntil([&] { return log_->CallsOf("OnPreparedToReleaseCommunication").size() > told; }));
    }
    // Worker event 10 from state 9, as the online requests send it.
    void Reconnect()
    {
        ScopedHandle done(CreateEvent(nullptr, TRUE, FALSE, nullptr));
        ASSERT_EQ(self->M().worker.SendWorkerEvent(kEventConnect, ScopedVariant(HandleToULong(done.Get()))), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(done.Get(), 0) == WAIT_OBJECT_0; }));
    }
    bool Settles(LONG state) { return PumpUntil([&] { return State() == state && Comm().pending.Count() == 0; }); }

    std::shared_ptr<frame::CallLog> log_ = std::make_shared<frame::CallLog>();
    ComPtr<IFdtContainer> container_;
    IDtm* dtm_ = nullptr;
};

TEST_F(GoingOnline, OnlineAndOfflineWithInlineAndPostedAnswers)
{
    for (Delivery delivery : {Delivery::Inline, Delivery::Posted}) {
        SCOPED_TRACE(delivery == Delivery::Inline ? "inline" : "posted");
        device.Serve(*channel, delivery);
        SetCommunication();
        ASSERT_TRUE(Settles(12));
        EXPECT_EQ(Reference(), device.reference);
        EXPECT_EQ(self->identifications, 1);
        GoOffline();
        ASSERT_TRUE(Settles(9));
        EXPECT_EQ(Comm().reference.Length(), 0u);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->ReleaseCommunication(&result), S_OK);
        ASSERT_EQ(State(), 8);
        self->identifications = 0;
    }
    EXPECT_EQ(log_->OffThreadCalls(), 0u);
    for (const ChannelRequest& request : channel->Requests())
        EXPECT_EQ(request.threadId, GetCurrentThreadId()) << request.method;  // the frame's thread only
}

TEST_F(GoingOnline, ADeclinedConnectEndsInStateNine)
{
    channel->onConnect = [](const ChannelRequest&) { return ChannelReply{S_OK, VARIANT_FALSE, Delivery::Never, {}}; };
    SetCommunication();
    ASSERT_TRUE(Settles(9));
    device.Serve(*channel);
    Reconnect();
    EXPECT_TRUE(Settles(12));
}

TEST_F(GoingOnline, AFailedDisconnectAnswerKeepsTheDtmOnline)
{
    SetCommunication();
    ASSERT_TRUE(Settles(12));
    channel->onDisconnect = [&](const ChannelRequest&) {
        return ChannelReply{S_OK, VARIANT_TRUE, Delivery::Posted,
                            {DisconnectResponseDocument(device.reference, 0, 126, u"80B500")}};
    };
    GoOffline();
    ASSERT_TRUE(PumpUntil([&] { return !self->disconnectsFinished.empty(); }));
    EXPECT_TRUE(Settles(12));
    EXPECT_EQ(Reference(), device.reference);
    device.Serve(*channel);
    GoOffline();
    EXPECT_TRUE(Settles(9));
}

TEST_F(GoingOnline, AnUnansweredDisconnectGivesTheConnectionBackAndAllowsANewOne)
{
    SetCommunication();
    ASSERT_TRUE(Settles(12));
    channel->onDisconnect = [&](const ChannelRequest& request) {
        ChannelReply reply = device.AnswerDisconnect(request);
        reply.delivery = Delivery::Never;
        return reply;
    };
    GoOffline();
    ASSERT_TRUE(Settles(9));
    EXPECT_EQ(channel->RequestsOf("Abort").size(), 1u);
    EXPECT_EQ(Comm().reference.Length(), 0u);
    EXPECT_EQ(channel->DeliverHeld(0), E_FAIL);  // too late
    device.Serve(*channel);
    Reconnect();
    EXPECT_TRUE(Settles(12));
    EXPECT_EQ(channel->RequestsOf("ConnectRequest").size(), 2u);
}

}  // namespace
}  // namespace k7140::test
