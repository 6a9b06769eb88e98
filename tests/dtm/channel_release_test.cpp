// The release check before the DTM gives up its communication or its channels: channels with
// open connections, the user's answer, and the channels closing their connections at once,
// late from a thread of their own, or never.
#include <gtest/gtest.h>

#include "dtm/channel_test_dtm.h"
#include "platform/system/sync.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

using ChannelReleaseTest = ChannelTest;

const std::u16string kQuestion = u"There are active connections to the DTM.\nShall they be terminated now?";

bool Has(const std::u16string& calls, const char16_t* call) { return calls.find(call) != std::u16string::npos; }

HRESULT CanRelease(ChannelDtm& d, VARIANT_BOOL* ok)
{
    *ok = VARIANT_TRUE;  // the check must say FALSE itself
    return d.control->CanReleaseChannels(ok);
}

TEST_F(ChannelReleaseTest, WithoutOpenConnectionsNobodyIsAsked)
{
    ChannelDtm none(kStateDataComplete);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CanRelease(none, &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);

    ChannelDtm d;
    EXPECT_EQ(S_OK, CanRelease(d, &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_TRUE(d.self->questions.empty());
    for (const std::u16string& name : d.Names())
        EXPECT_TRUE(Has(d.Calls(name), u"\nCanRelease")) << std::string(name.begin(), name.end());
    EXPECT_EQ(E_POINTER, d.control->CanReleaseChannels(nullptr));
}

TEST_F(ChannelReleaseTest, AChannelThatMayNotGoEndsTheCheckBeforeAnyQuestion)
{
    ChannelDtm d;
    d.Channel(u"ChannelId_M0_C0")->SetActiveConnections(2, VT_UI4);
    d.Channel(u"ChannelId_M0_C1")->SetRefusals(TRUE, FALSE);
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(S_OK, CanRelease(d, &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_TRUE(d.self->questions.empty());
    EXPECT_FALSE(Has(d.Calls(u"ChannelId_M0_C0"), u"Execute 9990"));
    EXPECT_FALSE(Has(d.Calls(u"ChannelId_M1_C0"), u"CanRelease"));

    // PrepareToRelease keeps the channels and its state.
    EXPECT_EQ(E_UNEXPECTED, d.dtm->PrepareToRelease(&ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_EQ(kStateConfigured, d.State());
    EXPECT_EQ(4u, d.Names().size());
}

TEST_F(ChannelReleaseTest, TheUserDecidesWhetherOpenConnectionsEnd)
{
    ChannelDtm d;
    d.self->acceptCommunication = true;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, d.dtm->SetCommunication(d.container.Get(), &ok));
    ASSERT_EQ(kStateCommunicationSet, d.State());
    d.Channel(u"ChannelId_M0_C1")->SetActiveConnections(1, VT_UI4);

    // No: the communication stays and no channel is told to close.
    d.self->userAnswer = 7;
    EXPECT_EQ(S_OK, d.dtm->ReleaseCommunication(&ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_EQ(kStateCommunicationSet, d.State());
    EXPECT_EQ((std::vector<std::u16string>{kQuestion, u"DTM Warning"}), d.self->questions);
    EXPECT_EQ(0x34u, d.self->questionStyle);
    EXPECT_FALSE(Has(d.Calls(u"ChannelId_M0_C1"), u"Execute"));

    // A question the frame cannot show counts as Yes: the channel closes its connections.
    d.self->questionFails = true;
    EXPECT_EQ(S_OK, d.dtm->ReleaseCommunication(&ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_EQ(kStateConfigured, d.State());
    EXPECT_TRUE(Has(d.Calls(u"ChannelId_M0_C1"), u"Execute 9990"));
    EXPECT_FALSE(Has(d.Calls(u"ChannelId_M0_C0"), u"Execute 9990"));
}

TEST_F(ChannelReleaseTest, TheFramesUserIsAsked)
{
    for (const char16_t* button : {u"buttonNo", u"buttonYes"}) {
        ChannelDtm d;
        d.self->frameAsks = true;
        d.frameSide->Settings().dialogButton = button;
        d.Channel(u"ChannelId_M0_C0")->SetActiveConnections(1, VT_UI4);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(S_OK, CanRelease(d, &ok));
        const bool yes = std::u16string(button) == u"buttonYes";
        EXPECT_EQ(yes ? VARIANT_TRUE : VARIANT_FALSE, ok);
        EXPECT_EQ(yes, Has(d.Calls(u"ChannelId_M0_C0"), u"Execute 9990"));
        const auto asked = d.frame->CallsOf("UserDialog");
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ("", asked[0].documentError);
        for (const char16_t* part : {u"messageExclamation", u"buttonsYesNo", u"DTM Warning", u"There are active connections"})
            EXPECT_TRUE(Has(asked[0].text, part)) << std::string(asked[0].text.begin(), asked[0].text.end());
    }
}

TEST_F(ChannelReleaseTest, ChannelsCloseLateOrNever)
{
    ChannelDtm d;
    // A time-out no run comes near: the check returns only once the channel's own thread has
    // closed it, no sooner than its delay.
    d.self->SetChannelReleaseWait(600000);
    auto late = d.Channel(u"ChannelId_M0_C0");
    late->SetActiveConnections(1, VT_UI4);
    late->SetCloseBehaviour(frame::CloseBehaviour::AfterDelay, 200);
    VARIANT_BOOL ok = VARIANT_FALSE;
    DWORD started = GetTickCount();
    EXPECT_EQ(S_OK, CanRelease(d, &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_GE(GetTickCount() - started, 150u);

    // A channel that never closes holds the check up to the time-out, then it goes on.
    d.self->SetChannelReleaseWait(100);
    auto stuck = d.Channel(u"ChannelId_M1_C1");
    stuck->SetActiveConnections(3, VT_UI4);
    stuck->SetCloseBehaviour(frame::CloseBehaviour::Never, 0);
    started = GetTickCount();
    EXPECT_EQ(S_OK, d.dtm->PrepareToRelease(&ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_GE(GetTickCount() - started, 80u);
    EXPECT_TRUE(d.self->ListedChannels().empty());
    EXPECT_EQ(4u, d.self->questions.size());  // asked once for each check
}

TEST_F(ChannelReleaseTest, AConnectionCountOfAnotherTypeFailsTheCheck)
{
    ChannelDtm d;
    d.self->acceptCommunication = true;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, d.dtm->SetCommunication(d.container.Get(), &ok));
    d.Channel(u"ChannelId_M1_C0")->SetActiveConnections(1, VT_I4);
    EXPECT_EQ(E_FAIL, CanRelease(d, &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    // A failed check never lets the communication go.
    ok = VARIANT_TRUE;
    EXPECT_EQ(E_FAIL, d.dtm->ReleaseCommunication(&ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_EQ(kStateCommunicationSet, d.State());
}

// Going offline asks first: No keeps the DTM online with its connection, Yes closes the
// channels' connections and then the DTM's own.
TEST_F(ChannelReleaseTest, TheWorkerAsksTheChannelsBeforeItDisconnects)
{
    for (const LONG answer : {7, 6}) {
        SCOPED_TRACE(answer);
        ChannelDtm d;
        d.self->acceptCommunication = true;
        d.self->connectSucceeds = true;
        d.self->disconnectSucceeds = true;
        d.self->userAnswer = answer;
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.dtm->SetCommunication(d.container.Get(), &ok));
        d.state->SetState(kStateOnline);  // the connect response
        d.Channel(u"ChannelId_M0_C0")->SetActiveConnections(1, VT_UI4);
        ASSERT_EQ(S_OK, d.dtm->PrepareToReleaseCommunication(&ok));
        // No keeps the DTM online; Yes closes the connections and the DTM goes offline.
        ASSERT_TRUE(PumpUntil([&] { return !d.self->questions.empty(); }));
        EXPECT_TRUE(PumpUntil([&] { return d.State() == (answer == 7 ? kStateOnline : kStateCommunicationSet); }));
        EXPECT_EQ(answer == 6, Has(d.Calls(u"ChannelId_M0_C0"), u"Execute 9990"));
        EXPECT_EQ(d.self->disconnects, answer == 7 ? 0 : 1);
    }
}

}  // namespace
}  // namespace k7140::test
