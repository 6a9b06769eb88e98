// The DTM against the frame's channel when the channel or the device misbehaves: one row per
// fault of an answer, and the faults of connecting and disconnecting. The DTM is linked in, so
// that its time-outs can be shortened.
#include <gtest/gtest.h>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IStateControl.h"
#include "lib/configured_dtm.h"
#include "lib/dpv1_channel.h"
#include "lib/dtm_online.h"
#include "lib/frame_session.h"
#include "lib/k7140_transmitter.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "support/pump_until.h"
#include "support/worker_notice.h"

namespace {

using frame::AnswerChange;
using frame::CallOutcome;
using frame::ChannelFault;
using frame::Delivery;
using frame::RequestKind;
using k7140::test::PumpUntil;

constexpr DWORD kShortTimeoutMs = 250;    // where a wait's deadline is what a test is about
constexpr DWORD kUsualTimeoutMs = 20000;  // elsewhere: every answer comes long before

// The DTM, with the failure texts its answer handlers report for the records; the frame hears
// them once the DTM's service command for reports is built.
class ReportingDtm : public k7140::Quortex_6620_Revision_2 {
public:
    std::vector<std::u16string> failures;
    std::vector<bool> connectsFinished;  // each connect's end, as the finishing hook heard it

    k7140::DtmMembers& M() { return Members(); }
    HRESULT OnConnectFinished(VARIANT info, VARIANT_BOOL ok, BYTE api, BYTE busAddress, BSTR text) override
    {
        connectsFinished.push_back(ok != VARIANT_FALSE);
        return Quortex_6620_Revision_2::OnConnectFinished(info, ok, api, busAddress, text);
    }

    using Quortex_6620_Revision_2::SetTransferResult;
    HRESULT SetTransferResult(VARIANT_BOOL ok, ULONG id, VARIANT value, BSTR text) override
    {
        if (ok == VARIANT_FALSE)
            failures.emplace_back(text == nullptr ? u"" : std::u16string(text, SysStringLen(text)));
        return Quortex_6620_Revision_2::SetTransferResult(ok, id, value, text);
    }
};
constexpr ULONG kPrimaryValueRecord = 418;  // 417 (float) and 419 (status) at slot 1, index 24
constexpr BYTE kPrimarySlot = 1;
constexpr BYTE kPrimaryIndex = 24;

class Dpv1Faults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ComObject<ReportingDtm>* dtm = nullptr;
        ASSERT_EQ(S_OK, ComObject<ReportingDtm>::CreateInstance(&dtm));
        ComPtr<IUnknown> object;
        object.Attach(static_cast<IStateControl*>(dtm));
        reporting_ = dtm;
        dtm->CommunicationState().transactionTimeoutMs = kUsualTimeoutMs;
        dtm->CommunicationState().disconnectTimeoutMs = kUsualTimeoutMs;
        configured_ = std::make_unique<frame::ConfiguredDtm>(std::move(object), u"TT 4711",
                                                             u"planningEngineer", frame::FrameSession::DefaultSettings());
        ASSERT_EQ(S_OK, configured_->Configured());
        ASSERT_EQ(S_OK, Dtm()->QueryInterface(IID_PPV_ARGS(fdt_.GetAddressOf())));
        ASSERT_EQ(S_OK, Dtm()->QueryInterface(IID_PPV_ARGS(access_.GetAddressOf())));
        ASSERT_EQ(S_OK, frame::GiveStationAddress(Dtm(), frame::kTransmitterStationAddress));
        MakeChannel({});
    }
    void TearDown() override
    {
        if (channel_)
            channel_->CloseAll();
        channel_.Reset();
        access_.Reset();
        fdt_.Reset();
        configured_.reset();
        CoUninitialize();
    }

    IUnknown* Dtm() const { return configured_->Dtm(); }
    LONG State() const { return configured_->State(); }
    frame::Dpv1Channel& Channel() { return *channel_; }
    frame::SimulatedTransmitter& Device() { return Channel().Transmitter(); }

    void MakeChannel(const frame::TransmitterOptions& options)
    {
        std::shared_ptr<frame::SimulatedTransmitter> transmitter;
        ASSERT_EQ(S_OK, frame::BuildK7140Transmitter(Dtm(), options, &transmitter));
        if (channel_)
            channel_->CloseAll();
        ASSERT_EQ(S_OK, frame::CreateDpv1Channel(std::move(transmitter), &channel_));
    }

    // SetCommunication; the connect answer comes as the frame dispatches.
    void Connect()
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(S_OK, fdt_->SetCommunication(static_cast<IFdtCommunication*>(channel_.Get()), &done));
        EXPECT_EQ(VARIANT_TRUE, done);
    }
    void GoOnline()
    {
        Connect();
        ASSERT_TRUE(PumpUntil([&] { return State() == 12; })) << State();
        ASSERT_TRUE(k7140::test::WorkerToldAll(Dtm(), *configured_->Log()));  // the device check's verdict is in
    }
    // From state 9 back to the frame's release of the channel and online again.
    void Reconnect()
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(S_OK, fdt_->ReleaseCommunication(&done));
        ASSERT_EQ(8, State());
        GoOnline();
    }

    // The failure texts the DTM reported since the count given.
    std::vector<std::u16string> MessagesSince(std::size_t seen)
    {
        return std::vector<std::u16string>(reporting_->failures.begin() + static_cast<std::ptrdiff_t>(seen),
                                           reporting_->failures.end());
    }
    std::size_t MessageCount() { return reporting_->failures.size(); }

    float PrimaryValue()
    {
        ScopedVariant value;
        access_->GetParameterValue(ScopedVariant(frame::kPrimaryValueParameter).Get(), value.Receive());
        return value.type() == VT_R4 ? value.Get().fltVal : -1.0f;
    }
    ULONG Status()
    {
        ScopedVariant value;
        access_->GetParameterValue(ScopedVariant(frame::kPrimaryValueStatusParameter).Get(), value.Receive());
        ScopedVariant number;
        VariantChangeType(number.Receive(), value.ptr(), 0, VT_UI4);
        return number.Get().ulVal;
    }

    std::unique_ptr<frame::ConfiguredDtm> configured_;
    ReportingDtm* reporting_ = nullptr;  // held by configured_
    ComPtr<ComObject<frame::Dpv1Channel>> channel_;
    ComPtr<IDtm> fdt_;
    ComPtr<IParameterAccess2> access_;
};

bool Contains(const std::vector<std::u16string>& texts, std::u16string_view part)
{
    for (const std::u16string& text : texts)
        if (text.find(part) != std::u16string::npos)
            return true;
    return false;
}

std::string Narrow(const std::vector<std::u16string>& texts)
{
    std::string all;
    for (const std::u16string& text : texts)
        all += std::string(text.begin(), text.end()) + "\n";
    return all;
}

TEST_F(Dpv1Faults, EachFaultOfAReadAnswerEndsAsTheDtmPromises)
{
    struct Row {
        const char* what;
        ChannelFault fault;
        HRESULT result;
        VARIANT_BOOL done;
        const char16_t* message;  // a part of the error message told to the frame; null for none
        float value;              // 417 afterwards, once every answer has arrived
        ULONG status;             // 419 afterwards
    };
    const Row rows[] = {
        {"inline", ChannelFault(RequestKind::Read).Deliver(Delivery::Inline), S_OK, VARIANT_TRUE, nullptr, 21.5f, 0x80},
        {"posted", ChannelFault(RequestKind::Read).Deliver(Delivery::Posted), S_OK, VARIANT_TRUE, nullptr, 21.5f, 0x80},
        // Held until the DTM has given up, then delivered.
        {"after the time-out", ChannelFault(RequestKind::Read).Deliver(Delivery::Held), E_ABORT, VARIANT_FALSE,
         u"Transaction timed out!", 21.5f, 0x80},
        {"never", ChannelFault(RequestKind::Read).Deliver(Delivery::Never), E_ABORT, VARIANT_FALSE,
         u"Transaction timed out!", 0.0f, 0},
        {"twice", ChannelFault(RequestKind::Read).Deliver(Delivery::Twice), S_OK, VARIANT_TRUE, nullptr, 21.5f, 0x80},
        {"DP-V1 error", ChannelFault(RequestKind::Read).AnswerError({0x80, 0xB0, 0x00}), S_OK, VARIANT_FALSE,
         u"ErrorCode 80B000 received! Invalid index, ReadRequest Parameter 1.24", 0.0f, 0},
        {"short record", ChannelFault(RequestKind::Read).ChangeLength(AnswerChange::CutRecord, 1), E_INVALIDARG, VARIANT_FALSE,
         u"invalid response data", 21.5f, 0},
        {"long record", ChannelFault(RequestKind::Read).ChangeLength(AnswerChange::LengthenRecord, 2), S_OK,
         VARIANT_TRUE, nullptr, 21.5f, 0x80},
        {"communication error", ChannelFault(RequestKind::Read).Answer(AnswerChange::CommunicationError), S_OK,
         VARIANT_FALSE, u"ERROR: errorCode = 0A descr = Timeout", 0.0f, 0},
        {"reference in other case", ChannelFault(RequestKind::Read).Answer(AnswerChange::ReferenceOtherCase), S_OK,
         VARIANT_TRUE, nullptr, 21.5f, 0x80},
        {"other reference", ChannelFault(RequestKind::Read).Answer(AnswerChange::OtherReference), E_FAIL, VARIANT_FALSE,
         u"Invalid Communication reference obtained!", 0.0f, 0},
        {"refused", ChannelFault(RequestKind::Read).Call(CallOutcome::Refused), S_OK, VARIANT_FALSE, nullptr, 0.0f, 0},
        {"failed", ChannelFault(RequestKind::Read).Call(CallOutcome::Failed), E_FAIL, VARIANT_FALSE, nullptr, 0.0f, 0},
    };
    GoOnline();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The DTM's values start from zero, so that what the answer stored shows.
        ASSERT_EQ(S_OK, access_->SetParameterValue(ScopedVariant(frame::kPrimaryValueParameter).Get(), ScopedVariant(0.0).Get()));
        ASSERT_EQ(S_OK, access_->SetParameterValue(ScopedVariant(frame::kPrimaryValueStatusParameter).Get(), ScopedVariant(LONG{0}).Get()));
        const std::size_t seen = MessageCount();
        const std::size_t answers = Channel().Answers().size();
        Channel().AddFault(ChannelFault(row.fault).At(kPrimarySlot, kPrimaryIndex));
        // The wait ends at its deadline where the answer does not come in time.
        reporting_->CommunicationState().transactionTimeoutMs = row.result == E_ABORT ? kShortTimeoutMs : kUsualTimeoutMs;
        VARIANT_BOOL done = VARIANT_TRUE;
        EXPECT_EQ(row.result, access_->ReadDeviceParameterAndWait(ScopedVariant(kPrimaryValueRecord).Get(), &done));
        EXPECT_EQ(row.done, done);
        // Whatever is still to come arrives (the answers of the channel's thread timers).
        Channel().LetHeldAnswersGo();
        EXPECT_TRUE(PumpUntil([&] { return Channel().ScheduledAnswers() == 0; }));
        const auto messages = MessagesSince(seen);
        if (row.message != nullptr)
            EXPECT_TRUE(Contains(messages, row.message)) << Narrow(messages);
        else
            EXPECT_TRUE(messages.empty()) << Narrow(messages);
        EXPECT_EQ(row.value, PrimaryValue());
        EXPECT_EQ(row.status, Status());
        EXPECT_EQ(12, State());
        const auto delivered = Channel().Answers();
        if (row.fault.delivery == Delivery::Twice) {
            ASSERT_EQ(answers + 2, delivered.size());
            EXPECT_EQ(S_OK, delivered[answers].callbackResult);
            EXPECT_EQ(E_FAIL, delivered[answers + 1].callbackResult);  // nothing waits for it any more
        }
    }
}

TEST_F(Dpv1Faults, ADroppedConnectionEndsWhatWaitsAndTheDtmConnectsAgain)
{
    GoOnline();
    const std::u16string first = Channel().OpenConnections().at(0);
    Channel().AddFault(ChannelFault(RequestKind::Read).At(kPrimarySlot, kPrimaryIndex).DropConnection());
    const std::size_t seen = MessageCount();
    VARIANT_BOOL done = VARIANT_TRUE;
    EXPECT_EQ(E_ABORT, access_->ReadDeviceParameterAndWait(ScopedVariant(kPrimaryValueRecord).Get(), &done));
    EXPECT_EQ(VARIANT_FALSE, done);
    // The abort is posted: the DTM goes offline once it has it.
    EXPECT_TRUE(PumpUntil([&] { return State() == 9 && Channel().ScheduledAnswers() == 0; })) << State();
    EXPECT_TRUE(Contains(MessagesSince(seen), u"Connection closed!")) << Narrow(MessagesSince(seen));
    ASSERT_EQ("OnAbort", Channel().Answers().back().method);
    EXPECT_EQ(S_OK, Channel().Answers().back().callbackResult);

    Reconnect();
    ASSERT_EQ(1u, Channel().OpenConnections().size());
    EXPECT_NE(first, Channel().OpenConnections()[0]);
    EXPECT_EQ(S_OK, access_->ReadDeviceParameterAndWait(ScopedVariant(kPrimaryValueRecord).Get(), &done));
    EXPECT_EQ(VARIANT_TRUE, done);
}

TEST_F(Dpv1Faults, ADisconnectNeverAnsweredGivesTheConnectionBack)
{
    GoOnline();
    const std::u16string first = Channel().OpenConnections().at(0);
    Channel().AddFault(ChannelFault(RequestKind::Disconnect).Deliver(Delivery::Never));
    reporting_->CommunicationState().disconnectTimeoutMs = kShortTimeoutMs;
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, fdt_->PrepareToReleaseCommunication(&done));
    ASSERT_TRUE(PumpUntil([&] { return !configured_->Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); }));
    EXPECT_EQ(9, State());
    // The DTM gave the connection back when the disconnect's deadline passed.
    const auto requests = Channel().Requests();
    ASSERT_EQ("Abort", requests.back().method);
    EXPECT_EQ(first, requests.back().document);
    EXPECT_TRUE(requests.back().taken);
    EXPECT_TRUE(Channel().OpenConnections().empty());

    Reconnect();
    ASSERT_EQ(1u, Channel().OpenConnections().size());
    EXPECT_NE(first, Channel().OpenConnections()[0]);
}

TEST_F(Dpv1Faults, AConnectToAnAddressWithoutADeviceLeavesTheDtmOffline)
{
    frame::TransmitterOptions elsewhere;
    elsewhere.stationAddress = 7;
    MakeChannel(elsewhere);
    Connect();
    EXPECT_TRUE(PumpUntil([&] { return Channel().Answers().size() == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return State() == 9; })) << State();
    ASSERT_EQ(1u, Channel().Answers().size());
    EXPECT_EQ(frame::Dpv1Element::CommunicationError, Channel().Answers()[0].element);
    EXPECT_TRUE(Channel().OpenConnections().empty());
}

// A connect the frame never answers ends at the DTM's connect time-out as one answered with a
// failure: offline in 9, from where the frame can release the DTM and let it go.
TEST_F(Dpv1Faults, AConnectNeverAnsweredIsGivenUpAtTheConnectTimeOut)
{
    Channel().AddFault(ChannelFault(RequestKind::Connect).Deliver(Delivery::Never));
    reporting_->M().connectTimeoutMs = kShortTimeoutMs;
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return State() == 9; })) << State();
    EXPECT_EQ(reporting_->connectsFinished, std::vector<bool>{false});
    EXPECT_EQ(1u, Channel().PendingInvokeIds());  // the frame still holds it
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, fdt_->ReleaseCommunication(&done));
    EXPECT_EQ(VARIANT_TRUE, done);
    EXPECT_EQ(8, State());
    ASSERT_EQ(S_OK, fdt_->PrepareToRelease(&done));
    EXPECT_EQ(VARIANT_TRUE, done);
    EXPECT_EQ(3, State());
}

TEST_F(Dpv1Faults, PrepareToReleaseCommunicationGivesAConnectNotAnsweredUpAtOnce)
{
    Channel().AddFault(ChannelFault(RequestKind::Connect).Deliver(Delivery::Never));
    Connect();  // the connect time-out is the DTM's 60 s
    ASSERT_TRUE(PumpUntil([&] { return Channel().PendingInvokeIds() == 1; }));
    ASSERT_EQ(10, State());
    const std::size_t told = configured_->Log()->CallsOf("OnPreparedToReleaseCommunication").size();
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, fdt_->PrepareToReleaseCommunication(&done));
    EXPECT_EQ(VARIANT_TRUE, done);
    EXPECT_EQ(9, State());
    EXPECT_EQ(reporting_->connectsFinished, std::vector<bool>{false});
    EXPECT_TRUE(PumpUntil([&] { return configured_->Log()->CallsOf("OnPreparedToReleaseCommunication").size() > told; }));
    ASSERT_EQ(S_OK, fdt_->ReleaseCommunication(&done));
    EXPECT_EQ(8, State());
}

// The connect's answer comes after the DTM gave it up (held until then): the connection it
// opened is handed back, and the frame's upload request from 9 connects again.
TEST_F(Dpv1Faults, AConnectAnsweredAfterItWasGivenUpIsHandedBackAndAnUploadConnectsAgain)
{
    Channel().AddFault(ChannelFault(RequestKind::Connect).Deliver(Delivery::Held));
    reporting_->M().connectTimeoutMs = kShortTimeoutMs;
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return State() == 9; })) << State();
    ASSERT_EQ(Channel().LetHeldAnswersGo(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return Channel().ScheduledAnswers() == 0 && Channel().PendingInvokeIds() == 0; }));
    const auto requests = Channel().Requests();
    ASSERT_EQ("Abort", requests.back().method);
    EXPECT_TRUE(requests.back().taken);
    EXPECT_TRUE(Channel().OpenConnections().empty());
    EXPECT_EQ(9, State());
    EXPECT_EQ(reporting_->connectsFinished, std::vector<bool>{false});  // its end was told at the give-up

    ComPtr<IDtmOnlineParameter> online;
    ASSERT_EQ(S_OK, Dtm()->QueryInterface(IID_PPV_ARGS(online.GetAddressOf())));
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ScopedBstr invokeId(u"UPLOAD-AFTER-GIVE-UP");
    ASSERT_EQ(S_OK, online->UploadRequest(invokeId.Get(), ScopedBstr(u"").Get(), &accepted));
    EXPECT_EQ(VARIANT_TRUE, accepted);
    EXPECT_EQ(12, State());
    std::size_t connects = 0;
    for (const frame::ChannelRequest& request : Channel().Requests())
        connects += request.method == "ConnectRequest" ? 1 : 0;
    EXPECT_EQ(2u, connects);
    // The upload itself is not the point here.
    ASSERT_EQ(S_OK, online->CancelAction(invokeId.Get(), &accepted));
    EXPECT_TRUE(k7140::test::WorkerToldAll(Dtm(), *configured_->Log()));
}


// A given-up connect's success comes once the frame has released the DTM's communication, or
// once the DTM has connected again: the connection it opened is handed back all the same, and
// the DTM's state and its own connection are left as they are.
struct LateConnect {
    const char* name;
    bool connectAgain;  // else the frame releases the communication
};

class LateConnectSuccess : public Dpv1Faults, public ::testing::WithParamInterface<LateConnect> {};

TEST_P(LateConnectSuccess, IsHandedBack)
{
    Channel().AddFault(ChannelFault(RequestKind::Connect).Deliver(Delivery::Held));
    reporting_->M().connectTimeoutMs = kShortTimeoutMs;
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return State() == 9; })) << State();
    const std::vector<std::u16string> givenUp = Channel().OpenConnections();  // the frame opened it
    ASSERT_EQ(givenUp.size(), 1u);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, fdt_->ReleaseCommunication(&done));
    ASSERT_EQ(8, State());
    if (GetParam().connectAgain)
        GoOnline();
    const LONG state = State();
    std::vector<std::u16string> own = Channel().OpenConnections();
    std::erase(own, givenUp[0]);
    ASSERT_EQ(Channel().LetHeldAnswersGo(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return Channel().ScheduledAnswers() == 0 && Channel().PendingInvokeIds() == 0; }));
    const auto requests = Channel().Requests();
    ASSERT_EQ("Abort", requests.back().method);
    EXPECT_EQ(givenUp[0], requests.back().document);
    EXPECT_TRUE(requests.back().taken);
    EXPECT_EQ(own, Channel().OpenConnections());
    EXPECT_EQ(state, State());
}

INSTANTIATE_TEST_SUITE_P(Dpv1Faults, LateConnectSuccess,
                         ::testing::Values(LateConnect{"AfterTheCommunicationWasReleased", false},
                                           LateConnect{"AfterConnectingAgain", true}),
                         [](const ::testing::TestParamInfo<LateConnect>& info) { return info.param.name; });

}  // namespace
