// The built DTM starts its audit transaction in Environment and ends it at its release, and the
// frame's loop runs in those calls and calls the DTM back from there: a release made while the
// start is on its way is refused, a wish made while a call for it is on its way sends nothing,
// and only that call's answer sets the trail. Starts and ends stay paired, no transaction
// stays open with the frame, and the end comes before the frame hears that the DTM is prepared.
// Once a release is decided, a release, an Environment or a step that would take the DTM on
// made while it stops the worker is refused: the frame hears once that the DTM is prepared, a
// DTM set up again has a worker, and nothing is left set up on the released DTM.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channels/process_channel_control.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IDtm.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "lib/configured_dtm.h"
#include "lib/dtm_life.h"
#include "lib/frame_container.h"
#include "lib/frame_session.h"
#include "lib/reentrant_frame.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/call_wait_hook.h"
#include "platform/com/com_object.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"

namespace k7140::test {
namespace {

constexpr char16_t kTag[] = u"TT-audit";
constexpr LONG kReleased = 3;
constexpr LONG kNewDataSet = 4;
constexpr LONG kEnvironmentSet = 6;
constexpr LONG kDataComplete = 7;
constexpr LONG kConfigured = 8;
constexpr LONG kCommandReport = 16;

struct Answer {
    HRESULT hr = E_FAIL;
    VARIANT_BOOL result = 7;
};

// A new module DTM with a frame container of its own, before Environment.
class AuditTransactionInsideItsCall : public ::testing::Test {
public:  // the rows of a table call them
    void SetUp() override { ASSERT_EQ(S_OK, session_.RegisterModule()); }
    void TearDown() override
    {
        Release();
        if (session_.Channel() != nullptr)
            session_.Channel()->CloseAll();
    }

    // A new DTM and container, the frame's log empty; the DTM's data set new, or loaded from
    // `stored`.
    void Fresh(IStream* stored = nullptr)
    {
        Release();
        log_->Clear();
        ran_ = false;
        ComObject<frame::FrameContainer>* container = nullptr;
        ASSERT_EQ(ComObject<frame::FrameContainer>::CreateInstance(&container, log_,
                                                                    frame::FrameSession::DefaultSettings()),
                  S_OK);
        frame_ = container;
        containerHolder_.Attach(static_cast<IFdtContainer*>(container));
        ComPtr<IUnknown> dtm;
        ASSERT_EQ(frame::CreateDtmByProgId(frame::kDtmProgId, &dtm), S_OK);
        ASSERT_EQ(dtm.As(&dtm_), S_OK);
        ASSERT_EQ(dtm.As(&audit_), S_OK);
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(dtm.As(&persist), S_OK);
        ASSERT_EQ(stored != nullptr ? persist->Load(stored) : persist->InitNew(), S_OK);
    }
    void Release()
    {
        sends_.reset();
        if (frame_ != nullptr)
            frame_->Settings().atCall = nullptr;
        if (dtm_ != nullptr && State() != kReleased) {
            VARIANT_BOOL released = VARIANT_FALSE;
            dtm_->PrepareToRelease(&released);
        }
        audit_.Reset();
        dtm_.Reset();
        frame_ = nullptr;
        containerHolder_.Reset();
    }

    LONG State()
    {
        LONG state = -1;
        ComPtr<IStateControl> control;
        if (SUCCEEDED(dtm_.As(&control)))
            control->GetState(&state);
        return state;
    }
    Answer Environment()
    {
        Answer answer;
        answer.hr = dtm_->Environment(ScopedBstr(kTag), containerHolder_.Get(), &answer.result);
        return answer;
    }
    // A new data set for a released DTM, as a frame that takes the DTM up again.
    HRESULT InitNew()
    {
        ComPtr<IPersistStreamInit> persist;
        const HRESULT hr = dtm_.As(&persist);
        return FAILED(hr) ? hr : persist->InitNew();
    }
    // The device type and the user role, as the frame takes the DTM on from state 6.
    Answer InitNewDeviceType()
    {
        Answer answer;
        answer.hr = dtm_->InitNew(ScopedBstr(frame::kK7140DeviceType), &answer.result);
        return answer;
    }
    Answer Config()
    {
        Answer answer;
        answer.hr = dtm_->Config(ScopedBstr(frame::UserInformationDocument(u"planningEngineer")), &answer.result);
        return answer;
    }
    // A channel of the DTM that may not be released (a child of it still at work), or may again.
    void ChannelRefusesRelease(bool refuse)
    {
        ComPtr<IChannelControl> control;
        ComPtr<IUnknown> object;
        ComPtr<frame::IProcessChannelControl> channel;
        ScopedVariant key(std::u16string_view{u"ChannelId_M0_C0"});
        ASSERT_EQ(dtm_.As(&control), S_OK);
        ASSERT_EQ(control->GetChannelObject(key.AsInput(), object.GetAddressOf()), S_OK);
        ASSERT_EQ(object->QueryInterface(IID_PPV_ARGS(channel.GetAddressOf())), S_OK);
        ASSERT_EQ(channel->SetRefusals(refuse ? TRUE : FALSE, FALSE), S_OK);
    }
    // The frame's DP-V1 channel in front of a device laid out from the DTM's records; no request
    // has reached it yet.
    void MakeChannel() { ASSERT_EQ(session_.MakeChannel({}, dtm_.Get()), S_OK); }
    std::size_t ChannelRequests() const { return session_.Channel()->Requests().size(); }
    Answer SetCommunication()
    {
        Answer answer;
        answer.hr = dtm_->SetCommunication(static_cast<IFdtCommunication*>(session_.Channel()), &answer.result);
        return answer;
    }
    Answer PrepareToDelete()
    {
        Answer answer;
        answer.hr = dtm_->PrepareToDelete(&answer.result);
        return answer;
    }
    Answer PrepareToRelease()
    {
        Answer answer;
        answer.hr = dtm_->PrepareToRelease(&answer.result);
        return answer;
    }
    Answer SetTrail(bool active)
    {
        Answer answer;
        answer.hr = audit_->SetAuditTrailActive(active ? VARIANT_TRUE : VARIANT_FALSE, &answer.result);
        return answer;
    }
    // The frame's loop runs `step` inside the DTM's `ordinal`-th call of `method`, or, with
    // `atTheNextSend`, inside the frame thread's next call to the DTM's worker after that call.
    void Inside(const std::string& method, unsigned ordinal, std::function<void()> step, bool atTheNextSend = false)
    {
        auto shared = std::make_shared<std::function<void()>>([this, step = std::move(step)] {
            ran_ = true;
            step();
        });
        auto armed = std::make_shared<bool>(false);
        // The frame runs a copy of its step: the count lives beside it.
        frame_->Settings().atCall = [method, ordinal, shared, armed, atTheNextSend,
                                     calls = std::make_shared<unsigned>(0)](std::string_view called) {
            if (called != method || ++*calls != ordinal)
                return;
            if (atTheNextSend)
                *armed = true;
            else
                (*shared)();
        };
        if (!atTheNextSend)
            return;
        sends_ = std::make_unique<frame::ReentrantFrame>(frame::FrameMode::Plain);
        sends_->atCallback = [shared, armed](frame::Callback kind, unsigned) {
            if (kind == frame::Callback::Send && std::exchange(*armed, false))
                (*shared)();
        };
        sends_->WatchSends();
    }
    // The audit transaction's calls and the release notice, in the order the frame got them.
    std::vector<std::string> TransactionCalls() const
    {
        std::vector<std::string> calls;
        for (const frame::RecordedCall& call : log_->Calls())
            if (call.method == "OnStartTransaction" || call.method == "OnEndTransaction" ||
                call.method == "OnPreparedToRelease")
                calls.push_back(call.method);
        return calls;
    }

    ScopedRegistryFile registry_;
    frame::FrameSession session_;
    std::shared_ptr<frame::CallLog> log_ = std::make_shared<frame::CallLog>();
    frame::FrameContainer* frame_ = nullptr;  // held by containerHolder_
    ComPtr<IFdtContainer> containerHolder_;
    ComPtr<IDtm> dtm_;
    ComPtr<IAuditTrail> audit_;
    std::unique_ptr<frame::ReentrantFrame> sends_;  // the frame's loop in its calls to the worker
    bool ran_ = false;
};

TEST_F(AuditTransactionInsideItsCall, StartsAndEndsStayPairedAndTheEndComesBeforeTheRelease)
{
    using Fixture = AuditTransactionInsideItsCall;
    const std::vector<std::string> oneTransaction = {"OnStartTransaction", "OnEndTransaction", "OnPreparedToRelease"};
    const std::vector<std::string> twoTransactions = {"OnStartTransaction", "OnEndTransaction", "OnStartTransaction",
                                                      "OnEndTransaction", "OnPreparedToRelease"};
    const struct {
        const char* name;
        const char* method;  // the DTM's call of the frame the step runs in
        unsigned ordinal;
        std::function<void(Fixture&)> step;
        std::function<void(Fixture&)> beforeRelease;  // the frame's own calls after Environment
        HRESULT releaseAnswer;  // S_OK with TRUE, else FALSE
        std::vector<std::string> calls;
        bool atTheNextSend = false;                  // the step runs in the next call to the worker
        std::function<void(Fixture&)> afterRelease;  // the frame's own calls once the release returned
    } rows[] = {
        {"PrepareToRelease inside Environment's start", "OnStartTransaction", 1,
         [](Fixture& f) {
             const Answer refused = f.PrepareToRelease();
             EXPECT_EQ(refused.hr, S_FALSE);
             EXPECT_EQ(refused.result, VARIANT_FALSE);
             EXPECT_EQ(f.State(), kEnvironmentSet);
         },
         {}, S_OK, oneTransaction, false, {}},
        {"SetAuditTrailActive TRUE inside the start", "OnStartTransaction", 1,
         [](Fixture& f) {
             const Answer same = f.SetTrail(true);
             EXPECT_EQ(same.hr, S_OK);
             EXPECT_EQ(same.result, VARIANT_TRUE);
         },
         {}, S_OK, oneTransaction, false, {}},
        // Refused; asked again once the start has returned, the end goes to the frame.
        {"SetAuditTrailActive FALSE inside the start", "OnStartTransaction", 1,
         [](Fixture& f) {
             const Answer reverse = f.SetTrail(false);
             EXPECT_EQ(reverse.hr, S_OK);
             EXPECT_EQ(reverse.result, VARIANT_FALSE);
         },
         [](Fixture& f) {
             const Answer again = f.SetTrail(false);
             EXPECT_EQ(again.hr, S_OK);
             EXPECT_EQ(again.result, VARIANT_TRUE);
         },
         S_OK, oneTransaction, false, {}},
        {"SetAuditTrailActive FALSE inside the release's end", "OnEndTransaction", 1,
         [](Fixture& f) {
             const Answer same = f.SetTrail(false);
             EXPECT_EQ(same.hr, S_OK);
             EXPECT_EQ(same.result, VARIANT_TRUE);
         },
         {}, S_OK, oneTransaction, false, {}},
        {"SetAuditTrailActive TRUE inside the release's end", "OnEndTransaction", 1,
         [](Fixture& f) {
             const Answer reverse = f.SetTrail(true);
             EXPECT_EQ(reverse.hr, S_OK);
             EXPECT_EQ(reverse.result, VARIANT_FALSE);
         },
         {}, S_OK, oneTransaction, false, {}},
        // The release made inside the end is the one that is done; the outer one finds the DTM
        // released.
        {"PrepareToRelease inside the release's end", "OnEndTransaction", 1,
         [](Fixture& f) {
             const Answer inner = f.PrepareToRelease();
             EXPECT_EQ(inner.hr, S_OK);
             EXPECT_EQ(inner.result, VARIANT_TRUE);
         },
         {}, S_FALSE, oneTransaction, false, {}},
        // The frame ends the transaction and starts another itself; a release inside that start
        // is refused as inside Environment's.
        {"PrepareToRelease inside a start the frame asked for", "OnStartTransaction", 2,
         [](Fixture& f) {
             const Answer refused = f.PrepareToRelease();
             EXPECT_EQ(refused.hr, S_FALSE);
             EXPECT_EQ(refused.result, VARIANT_FALSE);
         },
         [](Fixture& f) {
             EXPECT_EQ(f.SetTrail(false).result, VARIANT_TRUE);
             EXPECT_EQ(f.SetTrail(true).result, VARIANT_TRUE);
         },
         S_OK,
         {"OnStartTransaction", "OnEndTransaction", "OnStartTransaction", "OnEndTransaction", "OnPreparedToRelease"}, false, {}},
        // The release has ended the transaction and is decided; its notice is on its way to the
        // worker. A release made then is refused, and the frame hears once that it is prepared.
        {"PrepareToRelease while the release's notice goes to the worker", "OnEndTransaction", 1,
         [](Fixture& f) {
             const Answer refused = f.PrepareToRelease();
             EXPECT_EQ(refused.hr, S_FALSE);
             EXPECT_EQ(refused.result, VARIANT_FALSE);
         },
         {}, S_OK, oneTransaction, true, {}},
        // Nor is anything else that would take the DTM on from the state it is released in: the
        // release would leave it on a released DTM, after answering TRUE (a communication set and
        // its connect sent to the device, a device type and its channels, a DTM prepared to delete).
        {"SetCommunication while the release's notice goes to the worker", "OnEndTransaction", 1,
         [](Fixture& f) {
             const Answer refused = f.SetCommunication();
             EXPECT_EQ(refused.hr, S_FALSE);
             EXPECT_EQ(refused.result, VARIANT_FALSE);
             EXPECT_EQ(f.State(), kConfigured);
         },
         [](Fixture& f) {
             EXPECT_EQ(f.InitNewDeviceType().result, VARIANT_TRUE);
             EXPECT_EQ(f.Config().result, VARIANT_TRUE);
             f.MakeChannel();
         },
         S_OK, oneTransaction, true,
         [](Fixture& f) {
             EXPECT_TRUE(PumpUntil([&] { return f.log_->CallsOf("OnPreparedToRelease").size() == 1; }));
             EXPECT_EQ(f.ChannelRequests(), 0U);  // no connect for the released DTM
         }},
        {"IDtm::InitNew while the release's notice goes to the worker", "OnEndTransaction", 1,
         [](Fixture& f) {
             const Answer refused = f.InitNewDeviceType();
             EXPECT_EQ(refused.hr, S_FALSE);
             EXPECT_EQ(refused.result, VARIANT_FALSE);
             EXPECT_EQ(f.State(), kEnvironmentSet);
         },
         {}, S_OK, oneTransaction, true, {}},
        {"PrepareToDelete while the release's notice goes to the worker", "OnEndTransaction", 1,
         [](Fixture& f) {
             const Answer refused = f.PrepareToDelete();
             EXPECT_EQ(refused.hr, S_FALSE);
             EXPECT_EQ(refused.result, VARIANT_FALSE);
             EXPECT_EQ(f.State(), kConfigured);
         },
         [](Fixture& f) {
             EXPECT_EQ(f.InitNewDeviceType().result, VARIANT_TRUE);
             EXPECT_EQ(f.Config().result, VARIANT_TRUE);
         },
         S_OK, oneTransaction, true, {}},
        // Taken up again inside the notice that it is prepared, while the release still stops its
        // worker: the new data set is made, the environment is refused until the release has
        // returned. Set up then, the DTM has a worker of its own, and its next release is heard.
        {"InitNew and Environment inside the release's notice", "OnPreparedToRelease", 1,
         [](Fixture& f) {
             EXPECT_EQ(f.InitNew(), S_OK);
             const Answer refused = f.Environment();
             EXPECT_EQ(refused.hr, S_FALSE);
             EXPECT_EQ(refused.result, VARIANT_FALSE);
         },
         {}, S_OK,
         {"OnStartTransaction", "OnEndTransaction", "OnPreparedToRelease", "OnStartTransaction", "OnEndTransaction",
          "OnPreparedToRelease"},
         false,
         [](Fixture& f) {
             EXPECT_EQ(f.State(), kNewDataSet);
             EXPECT_EQ(f.Environment().result, VARIANT_TRUE);
             EXPECT_EQ(f.PrepareToRelease().result, VARIANT_TRUE);
         }},
        // A release given up after its end leaves the DTM as it was, its transaction open: the
        // DTM taken on to state 7 inside the end, or a channel that may not go yet.
        {"IDtm::InitNew inside the release's end", "OnEndTransaction", 1,
         [](Fixture& f) {
             EXPECT_EQ(f.InitNewDeviceType().result, VARIANT_TRUE);
             EXPECT_EQ(f.State(), kDataComplete);
         },
         {}, S_FALSE, twoTransactions, false,
         [](Fixture& f) {
             EXPECT_EQ(f.Config().result, VARIANT_TRUE);
             EXPECT_EQ(f.PrepareToRelease().result, VARIANT_TRUE);
         }},
        {"a channel refusing the release after its end", "OnEndTransaction", 1,
         [](Fixture& f) { f.ChannelRefusesRelease(true); },
         [](Fixture& f) {
             EXPECT_EQ(f.InitNewDeviceType().result, VARIANT_TRUE);
             EXPECT_EQ(f.Config().result, VARIANT_TRUE);
         },
         E_UNEXPECTED, twoTransactions, false,
         [](Fixture& f) {
             EXPECT_EQ(f.State(), kConfigured);
             f.ChannelRefusesRelease(false);
             EXPECT_EQ(f.PrepareToRelease().result, VARIANT_TRUE);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Fresh());
        Inside(row.method, row.ordinal, [&] { row.step(*this); }, row.atTheNextSend);

        const Answer environment = Environment();
        EXPECT_EQ(environment.hr, S_OK);
        EXPECT_EQ(environment.result, VARIANT_TRUE);
        EXPECT_EQ(State(), kEnvironmentSet);  // the answer fits the state Environment leaves
        if (row.beforeRelease)
            row.beforeRelease(*this);
        const Answer released = PrepareToRelease();
        EXPECT_EQ(released.hr, row.releaseAnswer);
        EXPECT_EQ(released.result, row.releaseAnswer == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_TRUE(ran_);
        if (row.afterRelease)
            row.afterRelease(*this);
        EXPECT_EQ(State(), kReleased);
        // Paired, none left open, and each end before its release notice (which the worker brings).
        const auto notices = static_cast<std::size_t>(std::ranges::count(row.calls, "OnPreparedToRelease"));
        EXPECT_TRUE(PumpUntil([&] { return log_->CallsOf("OnPreparedToRelease").size() >= notices; }));
        EXPECT_EQ(TransactionCalls(), row.calls);
    }
}

// A loaded data set's Environment tells the worker of the reports it kept back as it enters
// state 7, and the frame's loop runs in that call: the frame configures the DTM and releases it
// there. Environment then starts no transaction that nothing would end, and answers FALSE.
TEST_F(AuditTransactionInsideItsCall, ADtmReleasedWhileEnvironmentToldItsWorkerStartsNoTransaction)
{
    ComPtr<IStream> stored;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stored.GetAddressOf()), S_OK);
    {
        frame::ConfiguredDtm source(u"TT-source", u"planningEngineer", frame::FrameSession::DefaultSettings());
        ASSERT_EQ(source.Configured(), S_OK);
        ASSERT_EQ(source.As<IPersistStreamInit>()->Save(stored.Get(), TRUE), S_OK);
    }
    ASSERT_EQ(stored->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_NO_FATAL_FAILURE(Fresh(stored.Get()));
    // A report kept back until the DTM has its data.
    ComPtr<IServiceCommand> commands;
    ASSERT_EQ(dtm_.As(&commands), S_OK);
    ASSERT_EQ(commands->ExecuteCommand(ScopedVariant(kCommandReport), ScopedVariant(u"kept back")), S_OK);

    // As the frame's thread calls the worker in state 7, before the call goes: the frame's loop.
    bool released = false;
    const DWORD frameThread = GetCurrentThreadId();
    com_apartment::SetCallWaitHook([&](DWORD) -> std::function<HRESULT()> {
        // Asked on every thread that calls another apartment: only the frame's is looked at.
        if (GetCurrentThreadId() != frameThread || released || State() != kDataComplete)
            return {};
        released = true;
        const ScopedBstr user(frame::UserInformationDocument(u"planningEngineer"));
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(dtm_->Config(user.Get(), &done), S_OK);
        EXPECT_EQ(done, VARIANT_TRUE);
        EXPECT_EQ(PrepareToRelease().result, VARIANT_TRUE);
        return {};
    });
    const Answer environment = Environment();
    com_apartment::SetCallWaitHook(nullptr);
    EXPECT_TRUE(released);
    EXPECT_EQ(environment.hr, S_FALSE);
    EXPECT_EQ(environment.result, VARIANT_FALSE);
    EXPECT_EQ(State(), kReleased);
    EXPECT_TRUE(PumpUntil([&] { return !log_->CallsOf("OnPreparedToRelease").empty(); }));
    EXPECT_EQ(TransactionCalls(), std::vector<std::string>{"OnPreparedToRelease"});
}

}  // namespace
}  // namespace k7140::test

