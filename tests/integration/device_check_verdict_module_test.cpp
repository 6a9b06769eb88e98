// The device check's verdict counts only from the check that holds the current ticket: a
// verdict, or a no-verdict, given with a stale ticket, with none, or as a service command by
// any caller changes nothing, and a foreign device is read by nothing but its check. A check
// whose ticket a newer connection replaced ends quietly: a K71.40 connected again while an
// earlier check waits ends online, with no message.
#include <functional>
#include <string>

#include "integration/online_module.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IDeviceCheckAccess.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "interfaces/IStateControl.h"
#include "lib/reentrant_frame.h"

namespace k7140::test {
namespace {

constexpr ULONG kFilterTimeRead = 318;
constexpr LONG kCommandForeignDevice = 27;
constexpr LONG kCommandAcceptedDevice = 28;

class DeviceCheckVerdict : public OnlineModule {
protected:
    void TearDown() override
    {
        if (frame_ != nullptr) {
            Frame().reentrancy.reset();
            Channel().SetReentrancy(nullptr);
        }
        OnlineModule::TearDown();
    }
    void UseFrame(std::shared_ptr<frame::ReentrantFrame> frame)
    {
        frame_ = std::move(frame);
        Frame().reentrancy = frame_;
        Channel().SetReentrancy(frame_);
    }
    ULONG CurrentTicket() const { return self_->State().deviceCheckTicket; }
    // Connected (again); inside the check's first request to the device, while the check is
    // pending with the current ticket, the frame's loop runs the action. Then the check ends.
    void ConnectAndInsideTheChecksFirstRead(const std::function<void()>& action)
    {
        bool acted = false;
        auto plain = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
        plain->atCallback = [&](frame::Callback kind, unsigned) {
            if (acted || kind != frame::Callback::Communication ||
                Channel().Requests().back().method != "TransactionRequest")
                return;
            acted = true;
            ASSERT_EQ(State(), 12);
            ASSERT_TRUE(self_->State().deviceCheckPending);
            action();
        };
        UseFrame(plain);
        VARIANT_BOOL done = VARIANT_FALSE;
        if (State() == 9) {
            ASSERT_EQ(dtm_->ReleaseCommunication(&done), S_OK);
        }
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(PumpUntil([&] { return acted && State() == 9 && Channel().PendingInvokeIds() == 0; }));
        ASSERT_TRUE(WorkerToldAll());
        Frame().reentrancy.reset();
        Channel().SetReentrancy(nullptr);
    }
    // The device reached by nothing: an online read of it is refused and sends nothing.
    void ExpectTheDeviceUnreached()
    {
        const std::size_t requests = Channel().Requests().size();
        ScopedVariant value;
        EXPECT_EQ(configured_->As<IOnlineParameterAccess>()->ReadOnlineValue(ScopedVariant(kFilterTimeRead).Get(),
                                                                              value.Receive()),
                  E_FAIL);
        EXPECT_EQ(value.type(), VT_EMPTY);
        EXPECT_EQ(Channel().Requests().size(), requests);
    }
    std::size_t Messages() { return Log()->CallsOf("UserDialog").size(); }

    std::shared_ptr<frame::ReentrantFrame> frame_;
};

// Inside a foreign device's check, at its first read, a verdict or a no-verdict is given with a
// ticket that is current, stale (an earlier check's) or absent, or as a service command. Only
// one with the current ticket counts; the device stays unreached until the check's own verdict,
// which takes the DTM offline with the warning, unless a counting no-verdict ended the check
// first (its own verdict then ends quietly).
TEST_F(DeviceCheckVerdict, CountsOnlyFromTheCheckThatHoldsTheCurrentTicket)
{
    frame::TransmitterOptions options;
    options.foreignDevice = true;
    Start(u"planningEngineer", options, true);
    ULONG stale = kNoDeviceCheck;
    ConnectAndInsideTheChecksFirstRead([&] { stale = CurrentTicket(); });
    ASSERT_NE(stale, kNoDeviceCheck);
    ASSERT_EQ(Messages(), 1u);

    enum class Ticket { Current, Stale, Absent, Zero, ServiceCommand };
    const struct {
        const char* name;
        Ticket ticket;
        ULONG verdict;
        HRESULT answer;
        bool counts;
    } rows[] = {
        {"accepted with a stale ticket", Ticket::Stale, kDeviceAccepted, S_FALSE, false},
        {"accepted with no ticket", Ticket::Absent, kDeviceAccepted, S_FALSE, false},
        {"accepted with ticket 0", Ticket::Zero, kDeviceAccepted, S_FALSE, false},
        {"no verdict with a stale ticket", Ticket::Stale, kDeviceNotIdentified, S_FALSE, false},
        {"command 28 from any caller", Ticket::ServiceCommand, kDeviceAccepted, S_FALSE, false},
        {"command 27 from any caller", Ticket::ServiceCommand, kDeviceForeign, S_FALSE, false},
        {"no verdict with the current ticket", Ticket::Current, kDeviceNotIdentified, S_OK, true},
    };
    const ComPtr<IDeviceCheckAccess> check = configured_->As<IDeviceCheckAccess>();
    const ComPtr<IServiceCommand> commands = configured_->As<IServiceCommand>();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Log()->Clear();
        ConnectAndInsideTheChecksFirstRead([&] {
            ScopedVariant ticket;
            if (row.ticket == Ticket::Current)
                ticket = ScopedVariant(CurrentTicket());
            else if (row.ticket == Ticket::Stale)
                ticket = ScopedVariant(stale);
            else if (row.ticket == Ticket::Zero)
                ticket = ScopedVariant(ULONG{0});
            const bool wrongBefore = self_->State().wrongDeviceFound;
            HRESULT answer = E_FAIL;
            if (row.ticket == Ticket::ServiceCommand)
                answer = commands->ExecuteCommand(
                    ScopedVariant(row.verdict == kDeviceAccepted ? kCommandAcceptedDevice : kCommandForeignDevice),
                    ScopedVariant(u"K71.40"));
            else
                answer = check->GiveDeviceCheckVerdict(ticket.Get(), ScopedVariant(row.verdict).Get(),
                                                       ScopedVariant().Get());
            EXPECT_EQ(answer, row.answer);
            EXPECT_EQ(State(), row.counts ? 11 : 12);
            EXPECT_TRUE(self_->State().deviceCheckPending);
            EXPECT_EQ(self_->State().wrongDeviceFound, wrongBefore);
            EXPECT_EQ(Messages(), row.counts ? 1u : 0u);
            ExpectTheDeviceUnreached();
        });
        const auto dialogs = Log()->CallsOf("UserDialog");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_NE(dialogs[0].text.find(row.counts ? u"could not be identified" : u"is not supported by this DTM"),
                  std::u16string::npos);
        if (HasFailure())
            return;
    }
}

// A K71.40 whose first connection's check waits in the worker's queue while the frame's
// thread, serving a notice of the worker's, opens a new connection through the DTM's own
// interfaces (answered at once): the new connection's ticket replaces the old one, whose check
// ends quietly. Each ends online, the device accepted, with no message.
class AK7140ConnectedAgainWhileACheckWaits : public DeviceCheckVerdict {
protected:
    // At the first notice of the worker's that moment() picks, the DTM is connected again:
    // first taken offline through its own interfaces when it is online.
    void ConnectAgainAt(std::function<bool(const frame::RecordedCall&)> moment)
    {
        const ComPtr<IStateControl> control = configured_->As<IStateControl>();
        const ComPtr<IConnectionControl> connection = configured_->As<IConnectionControl>();
        bool reconnected = false;
        auto plain = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
        plain->atCallback = [&](frame::Callback kind, unsigned) {
            if (reconnected || kind != frame::Callback::ChangeEvent || !moment(Log()->Calls().back()))
                return;
            reconnected = true;
            VARIANT_BOOL done = VARIANT_FALSE;
            if (State() == 12) {
                Channel().AddFault(frame::ChannelFault(frame::RequestKind::Disconnect).Deliver(frame::Delivery::Inline));
                EXPECT_EQ(control->SetState(11), S_OK);
                EXPECT_EQ(connection->DisconnectDevice(&done), S_OK);
            }
            EXPECT_EQ(State(), 9);
            Channel().AddFault(frame::ChannelFault(frame::RequestKind::Connect).Deliver(frame::Delivery::Inline));
            EXPECT_EQ(control->SetState(10), S_OK);
            EXPECT_EQ(connection->ConnectDevice(&done), S_OK);
            EXPECT_EQ(State(), 12);
        };
        UseFrame(plain);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(PumpUntil([&] { return reconnected && !self_->State().deviceCheckPending; }));
        ASSERT_TRUE(WorkerToldAll());
        EXPECT_EQ(State(), 12);
        EXPECT_FALSE(self_->State().wrongDeviceFound);
        EXPECT_TRUE(Log()->CallsOf("UserDialog").empty());
    }
};

// The first connect answered with a text that is no XML: in the worker's error notice for it.
TEST_F(AK7140ConnectedAgainWhileACheckWaits, AfterARefusedConnect)
{
    Start(u"planningEngineer", {}, true);
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Connect).Answer(frame::AnswerChange::NotXml));
    ConnectAgainAt([this](const frame::RecordedCall& call) { return call.method == "OnErrorMessage" && State() == 9; });
}

// A good connect, disconnected before its verdict: in the worker's notice that it is online.
TEST_F(AK7140ConnectedAgainWhileACheckWaits, AfterAGoodConnectDisconnectedBeforeItsVerdict)
{
    Start(u"planningEngineer", {}, true);
    ConnectAgainAt([](const frame::RecordedCall& call) {
        return call.method == "OnOnlineStateChanged" && call.value != VARIANT_FALSE;
    });
}

}  // namespace
}  // namespace k7140::test
