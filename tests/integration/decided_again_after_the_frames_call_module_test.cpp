// The DTM calls the frame before it acts (it asks the user through the frame's dialog), and
// the frame's loop runs in that call: the frame takes the DTM online meanwhile. What the DTM
// decided before the call is decided again after it: a DTM that has gone online is neither
// released nor stripped of its communication, and stays online on its connection.
#include "channels/process_channel_control.h"
#include "integration/online_module.h"
#include "interfaces/IChannelControl.h"
#include "lib/controls_module.h"
#include "lib/frame_project.h"
#include "lib/reentrant_frame.h"
#include "lib/user_interface_host.h"

namespace k7140::test {
namespace {

constexpr LONG kOfflineParameterize = 150;

class DecidedAgainAfterTheFramesCall : public OnlineModule {
protected:
    void TearDown() override
    {
        Frame().reentrancy.reset();
        OnlineModule::TearDown();
    }
    // At the frame's next dialog (the user's question), the frame's loop runs the action first.
    void AtTheQuestion(std::function<void()> action)
    {
        auto plain = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
        plain->atCallback = [this, action = std::move(action)](frame::Callback kind, unsigned) {
            if (kind != frame::Callback::Dialog || asked_)
                return;
            asked_ = true;
            action();
        };
        Frame().reentrancy = plain;
    }
    ComPtr<frame::IProcessChannelControl> FirstChannel()
    {
        ComPtr<frame::IProcessChannelControl> channel;
        ComPtr<IChannelControl> control = configured_->As<IChannelControl>();
        if (self_ == nullptr || self_->ListedChannels().empty() || control == nullptr)
            return channel;
        ScopedVariant key(std::u16string_view{self_->ListedChannels().front().name});
        ComPtr<IUnknown> object;
        if (SUCCEEDED(control->GetChannelObject(key.AsInput(), object.GetAddressOf())) && object)
            object->QueryInterface(IID_PPV_ARGS(channel.GetAddressOf()));
        return channel;
    }

    bool asked_ = false;
};

// PrepareToRelease asks before it closes an open view; the frame connects the DTM meanwhile.
TEST_F(DecidedAgainAfterTheFramesCall, PrepareToReleaseLeavesADtmGoneOnlineAsItIs)
{
    Start(u"planningEngineer", {}, true);
    ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
    Frame().project = std::make_shared<frame::FrameProject>();
    Frame().userInterfaces = std::make_shared<frame::UserInterfaceHost>();
    Frame().dialogButton = u"buttonYes";
    ASSERT_EQ(Frame().userInterfaces->Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).hr,
              S_OK);
    AtTheQuestion([&] {
        EXPECT_TRUE(Connect());
        EXPECT_TRUE(PumpUntil([&] { return State() == 12; }));
    });
    VARIANT_BOOL released = VARIANT_TRUE;
    EXPECT_EQ(dtm_->PrepareToRelease(&released), S_FALSE);
    EXPECT_TRUE(asked_);
    EXPECT_EQ(released, VARIANT_FALSE);
    EXPECT_EQ(State(), 12);
    ASSERT_TRUE(PumpUntil([&] { return Frame().userInterfaces->Open().empty() && Frame().userInterfaces->Closing() == 0; }));
    EXPECT_EQ(Channel().OpenConnections().size(), 1u);
    ASSERT_TRUE(Checked());
    EXPECT_TRUE(GoOffline());
}

// ReleaseCommunication asks whether a channel's open connections may end; the frame connects
// the DTM meanwhile (an upload request, cancelled at once).
TEST_F(DecidedAgainAfterTheFramesCall, ReleaseCommunicationLeavesADtmGoneOnlineItsCommunication)
{
    StartOnline(u"planningEngineer", {}, true);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&done), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); }));
    const ComPtr<frame::IProcessChannelControl> channel = FirstChannel();
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->SetActiveConnections(1, VT_UI4), S_OK);
    Frame().dialogButton = u"buttonYes";
    AtTheQuestion([&] {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_EQ(Request(true, u"UP-1", &accepted), S_OK);
        EXPECT_EQ(accepted, VARIANT_TRUE);
        EXPECT_EQ(State(), 12);
        EXPECT_EQ(online_->CancelAction(ScopedBstr(u"UP-1").Get(), &accepted), S_OK);
    });
    done = VARIANT_TRUE;
    EXPECT_EQ(dtm_->ReleaseCommunication(&done), S_FALSE);
    EXPECT_TRUE(asked_);
    EXPECT_EQ(done, VARIANT_FALSE);
    EXPECT_EQ(State(), 12);
    ASSERT_TRUE(WorkerToldAll());
    EXPECT_EQ(State(), 12);
    EXPECT_EQ(Channel().OpenConnections().size(), 1u);
}

}  // namespace
}  // namespace k7140::test
