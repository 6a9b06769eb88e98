// Going online and offline the way the frame takes a DTM there: SetCommunication connects
// through worker event 10, PrepareToReleaseCommunication disconnects through worker event 11,
// with the frame's answers coming inline or posted, late or never.
#include "comm/online_through_worker.h"
#include "dtm/worker_events.h"
#include "platform/system/system.h"
#include "support/frame_components.h"

namespace k7140::test {
namespace {

using GoingOnline = OnlineThroughWorker;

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
    Comm().disconnectTimeoutMs = kShortTimeoutMs;  // the answer comes only once the wait has ended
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
