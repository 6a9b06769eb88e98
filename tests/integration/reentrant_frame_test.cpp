// The DTM through a frame whose message loop runs at every callback (the dispatching mode)
// and one that also injects, at a seeded point, what a user or the frame may do then (the
// hostile mode). Each scenario of the DTM's life runs under both: it reaches its point, the
// DTM settles (a notice asked of its worker at the end has come, and nothing is left in
// flight), then the run checks what the DTM ends with. Nothing is decided by when a thread
// runs: every step waits for what it needs.
// A longer sweep: K7140_HOSTILE_SEEDS=N on the command line runs seeds 0 to N-1 per scenario
// instead of the CI set.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "integration/online_module.h"
#include "integration/stand_in_page.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IDtmActiveXControl.h"
#include "lib/controls_module.h"
#include "lib/frame_project.h"
#include "lib/reentrant_frame.h"
#include "lib/stand_in_user_interface.h"
#include "lib/ui_driver.h"
#include "lib/user_interface_host.h"
#include "lib/view_controls.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/com/apartment_internal.h"
#include "platform/com/call_wait_hook.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "platform/system/wait_pumping.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "support/seed_sweep.h"

namespace k7140::test {
namespace {

using frame::Callback;
using frame::FrameMode;
using frame::Injection;

constexpr LONG kCommandEndCyclicReads = 2;
constexpr LONG kCommandChannelFunctionChanged = 19;
constexpr LONG kCommandOnlineUpload = 25;
constexpr LONG kCommandIdentifyDevice = 26;
constexpr char16_t kSettledNotice[] = u"settled";

unsigned SweepSeeds() { return SweepSeedCount("K7140_HOSTILE_SEEDS"); }

// Requests of the channel a run leaves unanswered on purpose; none when empty.
using Remaining = std::function<bool(const frame::ChannelRequest&)>;

class ReentrantFrameModule : public OnlineModule {
protected:
    void UseFrame(std::shared_ptr<frame::ReentrantFrame> frame)
    {
        frame_ = std::move(frame);
        Frame().reentrancy = frame_;
        Channel().SetReentrancy(frame_);
        // The settled notice, as it arrives and before its own callback: the frame injects
        // nothing from then on, and what it had done and reached by then is kept.
        Log()->onCall = [this](const frame::RecordedCall& call) {
            if (!settled_.asked || settled_.came || call.method != "OnChannelFunctionChanged" ||
                call.text != kSettledNotice)
                return;
            settled_.came = true;
            settled_.injected = frame_->Injected();
            for (unsigned kind = 0; kind < static_cast<unsigned>(Callback::Count); ++kind)
                settled_.reached[kind] = frame_->Count(static_cast<Callback>(kind));
            frame_->EndInjections();
        };
    }
    void TearDown() override
    {
        com_apartment::SetCallWaitHook(nullptr);
        if (frame_ != nullptr) {
            Log()->onCall = nullptr;
            Frame().reentrancy.reset();
            Channel().SetReentrancy(nullptr);
        }
        for (ComPtr<IUnknown>& page : pages_)
            ReleasePage(page);
        OnlineModule::TearDown();
    }
    ComPtr<IServiceCommand> Commands() { return configured_->As<IServiceCommand>(); }
    // Reads of the device other than its directory and its identification records.
    std::size_t ReadsBeyondTheCheck()
    {
        std::size_t reads = 0;
        const auto manufacturer = Place(343);
        const auto device = Place(345);
        for (const auto& request : Channel().Requests())
            if (request.fields && request.fields->element == frame::Dpv1Element::ReadRequest &&
                !IsDirectory(*request.fields) &&
                std::make_pair(request.fields->slot, request.fields->index) != manufacturer &&
                std::make_pair(request.fields->slot, request.fields->index) != device)
                ++reads;
        return reads;
    }

    // A stand-in page of the DTM that reads these records cyclically.
    IUnknown* OpenPage(std::vector<std::pair<ULONG, ULONG>> reads)
    {
        const std::u16string id = u"0C5A6B7D-1E2F-4A3B-9C4D-5E6F7A8B9C0" + std::u16string(1, u'0' + pages_.size());
        ComPtr<IUnknown> page;
        EXPECT_EQ(OpenReadingPage(dtm_.Get(), id, std::move(reads), &page), S_OK);
        pages_.push_back(page);
        return page.Get();
    }
    // What the harness does for each injection; the page ones act on the first page opened.
    // Each answers whether it found something to act on.
    std::function<bool()> InjectionAction(Injection injection)
    {
        switch (injection) {
        case Injection::EndPageReads:
            return [this] {
                if (pages_.empty() || pages_.front() == nullptr)
                    return false;
                ComPtr<IDtmActiveXControl> control;
                pages_.front().As(&control);
                const auto* page = static_cast<frame::StandInUserInterface*>(control.Get());
                Commands()->ExecuteCommand(ScopedVariant(kCommandEndCyclicReads),
                                           ScopedVariant(std::u16string_view(page->InvokeId())));
                pageEnded_ = true;
                return true;
            };
        case Injection::UnregisterPage:
            return [this] {
                if (pages_.empty() || pages_.front() == nullptr)
                    return false;
                ComPtr<IUnknown> page = pages_.front();
                ReleasePage(pages_.front());
                pageEnded_ = true;
                return true;
            };
        case Injection::SwitchLanguage:
            return [this] {
                VARIANT_BOOL done = VARIANT_FALSE;
                dtm_->SetLanguage(1031, &done);
                return true;
            };
        case Injection::RefuseLock:
            return [this] {
                Frame().lock = frame::LockAnswer{S_OK, false};
                return true;
            };
        case Injection::DropConnection:
            return [this] {
                if (Channel().OpenConnections().empty())
                    return false;
                Channel().DropConnections();
                return true;
            };
        case Injection::PrepareToRelease:
            return [this] {
                VARIANT_BOOL done = VARIANT_FALSE;
                return dtm_->PrepareToReleaseCommunication(&done) == S_OK;
            };
        default:
            return {};
        }
    }

    // Asks the DTM's worker for a notice and waits for it. The worker tells the frame in order,
    // so everything the run made it tell has come before the notice.
    void AwaitSettledNotice()
    {
        settled_.asked = true;
        ASSERT_EQ(Commands()->ExecuteCommand(ScopedVariant(kCommandChannelFunctionChanged),
                                             ScopedVariant(std::u16string_view(kSettledNotice))),
                  S_OK);
        ASSERT_TRUE(PumpUntil([&] { return settled_.came; })) << "the worker's settled notice never came";
    }
    // What keeps the DTM from being settled; empty once it is: at rest in 8, 9 or 12, online
    // exactly while the channel holds its connection, no request unanswered but those the run
    // leaves so on purpose, every lock given back.
    std::string Unsettled(const Remaining& mayRemain)
    {
        std::string unsettled;
        const LONG state = State();
        // A connect left unanswered on purpose holds the connection the channel opened for it.
        std::size_t connectsLeft = 0;
        for (const frame::ChannelRequest& request : Channel().PendingRequests())
            connectsLeft += mayRemain && mayRemain(request) && request.method == "ConnectRequest" ? 1 : 0;
        const bool connected = Channel().OpenConnections().size() > connectsLeft;
        if (state != 8 && state != 9 && state != 12)
            unsettled += "state " + std::to_string(state) + "; ";
        else if ((state == 12) != connected)
            unsettled += "state " + std::to_string(state) + (connected ? " with" : " without") + " a connection; ";
        for (const frame::ChannelRequest& request : Channel().PendingRequests())
            if (!mayRemain || !mayRemain(request))
                unsettled += request.method + " " + WideToUtf8(request.invokeId) + " unanswered; ";
        if (Log()->LocksHeld() != 0)
            unsettled += std::to_string(Log()->LocksHeld()) + " locks held; ";
        return unsettled;
    }
    // The invariants every run ends with: the settled state, waited for as a whole, and every
    // document the DTM handed the frame valid.
    void ExpectSettled(const Remaining& mayRemain = {})
    {
        std::string unsettled;
        EXPECT_TRUE(PumpUntil([&] {
            unsettled = Unsettled(mayRemain);
            return unsettled.empty();
        })) << "the DTM never settled: "
            << unsettled;
        EXPECT_TRUE(Log()->InvalidDocuments().empty());
    }

    // What the frame had done when the settled notice came.
    struct SettledNotice {
        bool asked = false;
        bool came = false;
        bool injected = false;
        std::array<unsigned, static_cast<unsigned>(Callback::Count)> reached{};  // callbacks before it, by kind
    };

    std::shared_ptr<frame::ReentrantFrame> frame_;
    SettledNotice settled_;
    std::vector<ComPtr<IUnknown>> pages_;
    bool pageEnded_ = false;
};

// Holds the `ordinal`-th call another thread (the DTM's worker) makes into the frame's thread
// from now on, and runs `injection` on the frame's thread before that call goes on: the
// worker has decided what it calls, and the DTM changes under it.
class WorkerCallHold {
public:
    WorkerCallHold(unsigned ordinal, std::function<void()> injection) : state_(std::make_shared<State>())
    {
        const DWORD frameThread = GetCurrentThreadId();
        com_apartment::SetCallWaitHook([state = state_, frameThread, ordinal,
                                        injection = std::move(injection)](DWORD called) -> std::function<HRESULT()> {
            if (called != frameThread || state->reached || ++state->calls != ordinal)
                return {};
            state->reached = true;
            return [state, injection] {
                if (injection)
                    injection();
                state->done = true;
                return S_OK;
            };
        });
    }
    ~WorkerCallHold() { com_apartment::SetCallWaitHook(nullptr); }
    WorkerCallHold(const WorkerCallHold&) = delete;
    WorkerCallHold& operator=(const WorkerCallHold&) = delete;

    bool Done() const { return state_->done; }

private:
    struct State {
        std::atomic<unsigned> calls{0};
        std::atomic<bool> reached{false};
        std::atomic<bool> done{false};
    };
    std::shared_ptr<State> state_;
};

// Holds back the next call another thread (the DTM's worker) makes into the frame's thread,
// from Arm until LetGo, as a frame's thread busy elsewhere would: the worker waits for it as
// for any call, serving the calls made into its own apartment meanwhile (a thread of the
// holder's takes the call first), and what it sends after that call comes after it.
class WorkerCallHeldBack {
public:
    WorkerCallHeldBack() : state_(std::make_shared<State>())
    {
        holder_ = std::thread([state = state_] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            {
                std::lock_guard guard(state->lock);
                state->holder = com_apartment::Current();
            }
            state->changed.notify_all();
            WaitPumpingMessages(state->end, INFINITE);
            CoUninitialize();
        });
        std::unique_lock guard(state_->lock);
        state_->changed.wait(guard, [&] { return state_->holder != nullptr; });
    }
    ~WorkerCallHeldBack()
    {
        com_apartment::SetCallWaitHook(nullptr);
        LetGo();
        SetEvent(state_->end);
        holder_.join();
        CloseHandle(state_->end);
    }
    WorkerCallHeldBack(const WorkerCallHeldBack&) = delete;
    WorkerCallHeldBack& operator=(const WorkerCallHeldBack&) = delete;

    void Arm()
    {
        const DWORD frameThread = GetCurrentThreadId();
        com_apartment::SetCallWaitHook([state = state_, frameThread](DWORD called) -> std::function<HRESULT()> {
            if (called != frameThread || state->held.exchange(true))
                return {};
            com_apartment::CallIn(state->holder, [state] {
                std::unique_lock guard(state->lock);
                // The deadline only ends a hold nobody lets go.
                state->changed.wait_for(guard, std::chrono::seconds(60), [&] { return state->letGo; });
                return S_OK;
            });
            return {};
        });
    }
    void LetGo()
    {
        {
            std::lock_guard guard(state_->lock);
            state_->letGo = true;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::shared_ptr<com_apartment::Apartment> holder;
        bool letGo = false;
        std::atomic<bool> held{false};
        HANDLE end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    };
    std::shared_ptr<State> state_;
    std::thread holder_;
};


TEST_F(ReentrantFrameModule, AnUploadAskedForWhileConnectingReadsNothingFromADeviceNotYetAccepted)
{
    // The Parametrization view opens while the DTM connects (its upload is queued before the
    // device check), and the frame dispatches in OnProgress: the connect answer comes through
    // during the upload, from a device the check then refuses. The frame's first progress
    // report after the upload was asked for runs its loop until the answer is through, so the
    // nesting does not hang on how fast the answer comes.
    frame::TransmitterOptions options;
    options.foreignDevice = true;
    Start(u"planningEngineer", options);
    auto frame = std::make_shared<frame::ReentrantFrame>(FrameMode::Dispatching);
    ComPtr<IServiceCommand> commands = Commands();
    bool asked = false;
    bool answered = false;
    frame->atCallback = [&](Callback kind, unsigned ordinal) {
        if (kind == Callback::Communication && ordinal == 1) {
            commands->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
            asked = true;
        } else if (kind == Callback::Progress && asked && !answered) {
            answered = true;
            EXPECT_TRUE(PumpUntil([&] { return State() == 12; }));
        }
    };
    UseFrame(frame);
    const std::size_t saveRequests = Log()->CallsOf("SaveRequest").size();
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Log()->CallsOf("UserDialog").empty(); }));
    ASSERT_TRUE(PumpUntil([&] {
        const auto progress = Log()->CallsOf("OnProgress");
        return !progress.empty() && progress.back().text.empty();
    }));
    EXPECT_EQ(ReadsBeyondTheCheck(), 0u);
    EXPECT_EQ(Log()->CallsOf("SaveRequest").size(), saveRequests);
}

// ---- the worker's side: one of its calls into the DTM held while the frame's thread injects ----

enum class WorkerSide { Tick, Connect, Disconnect, OnlineUpload, IdentifyDevice };

const char* WorkerSideName(WorkerSide side)
{
    switch (side) {
    case WorkerSide::Tick:
        return "CyclicReadTick";
    case WorkerSide::Connect:
        return "Connect";
    case WorkerSide::Disconnect:
        return "Disconnect";
    case WorkerSide::OnlineUpload:
        return "OnlineUpload";
    case WorkerSide::IdentifyDevice:
        return "IdentifyDevice";
    }
    return "?";
}

struct HeldRun {
    WorkerSide side;
    unsigned ordinal;  // of the worker's calls into the DTM from the scenario's start
    Injection injection;
};

std::string HeldRunName(const ::testing::TestParamInfo<HeldRun>& info)
{
    std::string injection = frame::InjectionName(info.param.injection);
    std::erase(injection, ' ');
    return std::string(WorkerSideName(info.param.side)) + "_Call" + std::to_string(info.param.ordinal) + "_" +
           injection;
}

class WorkerCallHeldForAnInjection : public ReentrantFrameModule, public ::testing::WithParamInterface<HeldRun> {};

TEST_P(WorkerCallHeldForAnInjection, ComesThroughWithItsInvariants)
{
    const HeldRun& run = GetParam();
    if (run.side == WorkerSide::Connect)
        Start();
    else
        StartOnline();
    UseFrame(std::make_shared<frame::ReentrantFrame>(FrameMode::Dispatching));
    constexpr ULONG kPageRead = 418;
    constexpr ULONG kOtherPageRead = 421;
    if (run.side == WorkerSide::Tick) {
        OpenPage({{kPageRead, 2000}});
        OpenPage({{kOtherPageRead, 2000}});
    }
    std::size_t pageReadsAtInjection = 0;
    bool injected = false;
    WorkerCallHold hold(run.ordinal, [&, action = InjectionAction(run.injection)] {
        pageReadsAtInjection = Requests(kPageRead).size();
        injected = action();
    });
    VARIANT_BOOL done = VARIANT_FALSE;
    switch (run.side) {
    case WorkerSide::Tick:
        break;
    case WorkerSide::Connect:
        Connect();
        break;
    case WorkerSide::Disconnect:
        dtm_->PrepareToReleaseCommunication(&done);
        break;
    case WorkerSide::OnlineUpload:
        Commands()->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
        break;
    case WorkerSide::IdentifyDevice:
        Commands()->ExecuteCommand(ScopedVariant(kCommandIdentifyDevice), ScopedVariant());
        break;
    }
    ASSERT_TRUE(PumpUntil([&] { return hold.Done(); })) << "the held call was not reached";
    // An injection that found nothing to act on (no connection to drop, no page) tests nothing.
    ASSERT_TRUE(injected) << frame::InjectionName(run.injection) << " found nothing at the held call";
    AwaitSettledNotice();
    ExpectSettled();
    if (pageEnded_) {
        // Two periods of the other page's reads later, the ended page's have stopped: one that
        // was asked for before the injection may still come.
        const std::size_t other = Requests(kOtherPageRead).size();
        ASSERT_TRUE(PumpUntil([&] { return Requests(kOtherPageRead).size() >= other + 2; }));
        EXPECT_LE(Requests(kPageRead).size(), pageReadsAtInjection + 1);
    }
}

std::vector<HeldRun> HeldRuns()
{
    std::vector<HeldRun> runs;
    for (const unsigned ordinal : {1u, 2u})
        for (const Injection injection : {Injection::EndPageReads, Injection::UnregisterPage, Injection::DropConnection})
            runs.push_back({WorkerSide::Tick, ordinal, injection});
    // The ordinals reach the event's own calls: the state asked and set as the event is sent,
    // then those of its queued work (the upload makes two calls in all).
    // While the DTM connects, the channel holds no connection yet at those calls: there is
    // nothing to drop.
    for (const WorkerSide side : {WorkerSide::Connect, WorkerSide::Disconnect, WorkerSide::IdentifyDevice}) {
        if (side != WorkerSide::Connect) {
            for (const unsigned ordinal : {1u, 3u})
                runs.push_back({side, ordinal, Injection::DropConnection});
        }
        runs.push_back({side, 1, Injection::PrepareToRelease});
    }
    for (const WorkerSide side : {WorkerSide::Connect, WorkerSide::Disconnect})
        for (const unsigned ordinal : {3u, 5u})
            runs.push_back({side, ordinal, Injection::PrepareToRelease});
    for (const unsigned ordinal : {1u, 2u})
        for (const Injection injection : {Injection::DropConnection, Injection::PrepareToRelease})
            runs.push_back({WorkerSide::OnlineUpload, ordinal, injection});
    return runs;
}


INSTANTIATE_TEST_SUITE_P(Points, WorkerCallHeldForAnInjection, ::testing::ValuesIn(HeldRuns()), HeldRunName);

// ---- the scenarios under both modes ----

enum class Scenario {
    OnlineAndOffline,
    UploadAndDownload,
    OnlineUpload,
    SaveDuringWork,
    CyclicReadsOnPages,
    TableViewApplyAndClose,
    ParametrizationApplyAndClose,
    IconViewApplyAndClose,
    ConnectNeverAnswered,
};

// What a scenario reaches and what the hostile frame may do in it. `reached` is checked by
// the scenario's dispatching run, so the CI set built from it reaches what the scenario does.
// `mayRemain` names the channel's requests the scenario leaves unanswered on purpose.
struct ScenarioTraits {
    Scenario scenario;
    const char* name;
    std::vector<Callback> reached;
    std::vector<Injection> own;  // injections that only this scenario can make happen
    bool opensViews;
    Remaining mayRemain = {};
};

const std::vector<ScenarioTraits>& AllScenarios()
{
    using C = Callback;
    using I = Injection;
    static const std::vector<ScenarioTraits> scenarios = {
        {Scenario::OnlineAndOffline, "OnlineAndOffline", {C::ChangeEvent, C::FunctionEvent, C::Communication}, {}, false},
        {Scenario::UploadAndDownload, "UploadAndDownload", {C::Progress, C::SaveRequest, C::Communication}, {}, false},
        {Scenario::OnlineUpload, "OnlineUpload", {C::Progress, C::SaveRequest, C::Communication}, {}, false},
        {Scenario::SaveDuringWork, "SaveDuringWork", {C::Progress, C::SaveRequest, C::ChangeEvent, C::Communication},
         {}, false},
        {Scenario::CyclicReadsOnPages, "CyclicReadsOnPages", {C::SaveRequest, C::Communication},
         {I::EndPageReads, I::UnregisterPage}, false},
        {Scenario::TableViewApplyAndClose, "TableViewApplyAndClose",
         {C::SaveRequest, C::FunctionEvent, C::Lock, C::Communication, C::ViewRequest, C::Send},
         {I::CloseView, I::EditStoredRow}, true},
        {Scenario::ParametrizationApplyAndClose, "ParametrizationApplyAndClose",
         {C::Progress, C::Dialog, C::SaveRequest, C::FunctionEvent, C::Lock, C::Communication, C::ViewRequest, C::Send},
         {I::CloseView, I::EditStoredRow}, true},
        {Scenario::IconViewApplyAndClose, "IconViewApplyAndClose",
         {C::SaveRequest, C::FunctionEvent, C::Lock, C::ViewRequest, C::Send}, {I::CloseView, I::EditStoredRow}, true},
        {Scenario::ConnectNeverAnswered, "ConnectNeverAnswered", {C::ChangeEvent, C::FunctionEvent, C::Communication}, {},
         false,
         [](const frame::ChannelRequest& request) { return request.method == "ConnectRequest"; }},
    };
    return scenarios;
}

const ScenarioTraits& TraitsOf(Scenario scenario)
{
    for (const ScenarioTraits& traits : AllScenarios())
        if (traits.scenario == scenario)
            return traits;
    return AllScenarios().front();
}

// The injections offered in a scenario: its own, those every scenario can meet, and the
// refused lock where the scenario asks for one.
std::vector<Injection> OfferedIn(const ScenarioTraits& traits)
{
    std::vector<Injection> offered = traits.own;
    offered.insert(offered.end(), {Injection::SwitchLanguage, Injection::DropConnection, Injection::PrepareToRelease});
    if (std::ranges::find(traits.reached, Callback::Lock) != traits.reached.end())
        offered.push_back(Injection::RefuseLock);
    return offered;
}

// CI points whose callback the worker sends after the user's last action: each runs once more
// with the worker's next call held from that action until the scenario has returned, so that
// the callback comes while the run waits for the DTM to settle, as on a busy machine.
struct CiPoint {
    Scenario scenario;
    Callback kind;
    Injection injection;
    bool operator==(const CiPoint&) const = default;
};
constexpr CiPoint kHeldPastTheScenario[] = {
    {Scenario::TableViewApplyAndClose, Callback::FunctionEvent, Injection::DropConnection},
    {Scenario::TableViewApplyAndClose, Callback::FunctionEvent, Injection::PrepareToRelease},
};
// CI points left out: a view's closing finds no view there. The TableView's first function
// notice is the one that it has closed, and its first send to the worker comes while no view
// is open (its start sends nothing).
constexpr CiPoint kNoViewToClose[] = {
    {Scenario::TableViewApplyAndClose, Callback::FunctionEvent, Injection::CloseView},
    {Scenario::TableViewApplyAndClose, Callback::Send, Injection::CloseView},
};
// CI points left out: the user's edit finds no row it could edit and the scenario would store.
// The TableView's first function notice and first send come when it is closed or not yet open
// (as above); the first sends of the Parametrization and the IconView, and the IconView's first
// function notice, come while the view starts, before its pages can be edited; the first view
// request of the TableView and the Parametrization is their close request, after their stores.
// A view takes no input until the DTM holds the lock for it: each view's own LockDataSet comes
// before the grant, and so may the Parametrization's first function notice, and the first report,
// the first request and the first save request of its online upload, as the worker's thread and
// the frame's meet (on a busy machine the save request comes before the view has asked).
constexpr CiPoint kNothingToEdit[] = {
    {Scenario::TableViewApplyAndClose, Callback::FunctionEvent, Injection::EditStoredRow},
    {Scenario::TableViewApplyAndClose, Callback::Send, Injection::EditStoredRow},
    {Scenario::TableViewApplyAndClose, Callback::ViewRequest, Injection::EditStoredRow},
    {Scenario::TableViewApplyAndClose, Callback::Lock, Injection::EditStoredRow},
    {Scenario::ParametrizationApplyAndClose, Callback::Send, Injection::EditStoredRow},
    {Scenario::ParametrizationApplyAndClose, Callback::ViewRequest, Injection::EditStoredRow},
    {Scenario::ParametrizationApplyAndClose, Callback::FunctionEvent, Injection::EditStoredRow},
    {Scenario::ParametrizationApplyAndClose, Callback::Lock, Injection::EditStoredRow},
    {Scenario::ParametrizationApplyAndClose, Callback::Progress, Injection::EditStoredRow},
    {Scenario::ParametrizationApplyAndClose, Callback::Communication, Injection::EditStoredRow},
    {Scenario::ParametrizationApplyAndClose, Callback::SaveRequest, Injection::EditStoredRow},
    {Scenario::IconViewApplyAndClose, Callback::FunctionEvent, Injection::EditStoredRow},
    {Scenario::IconViewApplyAndClose, Callback::Send, Injection::EditStoredRow},
    {Scenario::IconViewApplyAndClose, Callback::Lock, Injection::EditStoredRow},
};

// CI points past the first callback of their kind. The Parametrization's fourth save request
// comes while the Yes of its Close writes AUTO: the user's edit then keeps the view open over
// it, and the frame's close has to ask about it and store it. The run checks that it still
// gets there.
struct LaterCiPoint {
    Scenario scenario;
    frame::InjectionPoint point;
};
constexpr LaterCiPoint kLaterCiPoints[] = {
    {Scenario::ParametrizationApplyAndClose, {Callback::SaveRequest, 4, Injection::EditStoredRow}},
};

struct ScenarioRun {
    Scenario scenario;
    FrameMode mode;
    std::uint32_t seed;
    bool mustReach = false;     // a CI point: its injection is made before the DTM settles
    bool heldPastIt = false;    // the worker held from the user's last action to the scenario's end
};

std::string RunName(const ::testing::TestParamInfo<ScenarioRun>& info)
{
    const ScenarioRun& run = info.param;
    return std::string(TraitsOf(run.scenario).name) + (run.mode == FrameMode::Dispatching ? "_Dispatching" : "_Hostile") +
           (run.mode == FrameMode::Hostile ? "_" + std::to_string(run.seed) : std::string()) +
           (run.heldPastIt ? "_WorkerHeldPastTheScenario" : "");
}

// What a scenario's step needs, and the injections that take it away for the rest of a run.
enum class Need { View, Online, Lock, English };

const char* NeedName(Need need)
{
    switch (need) {
    case Need::View:
        return "the view open";
    case Need::Online:
        return "the DTM online";
    case Need::Lock:
        return "the data set's lock";
    case Need::English:
        return "the texts in English";
    }
    return "?";
}

struct TakenAway {
    Need need;
    Injection by;
};
constexpr TakenAway kTakenAway[] = {
    {Need::View, Injection::CloseView},
    {Need::Online, Injection::DropConnection},
    {Need::Online, Injection::PrepareToRelease},
    {Need::Lock, Injection::RefuseLock},          // the views become read-only
    {Need::English, Injection::SwitchLanguage},  // the page's choices are German
};

using Needs = std::initializer_list<Need>;

// Controls of the views, and the parameters their scenarios edit.
constexpr int kOkButton = 1;
constexpr int kCloseButton = 2;
constexpr int kApplyButton = 1250;
constexpr int kTreeControl = 1205;
constexpr int kTableGrid = 1203;
constexpr int kGroupList = 6063;
constexpr int kPageTabs = 1100;
constexpr int kInformationGrid = 6005;
constexpr int kTargetModeCombo = 4125;
constexpr LONG kOnlineParameterize = 149;
constexpr LONG kOfflineParameterize = 150;
constexpr ULONG kPvFilterTime = 884;
constexpr char kPvFilterTimeName[] = "func1_PV_FTIME";
constexpr char kPvFilterTimeLabel[] = "Filter Time Const";
constexpr ULONG kTargetMode = 850;
constexpr char16_t kTargetModePage[] = u"Device\\Device Mode\\Analog Input 1 Block Mode";
struct TargetModeEntry {
    ULONG value;
    const char16_t* text;
};
// The order in which the user's second action picks a mode.
constexpr TargetModeEntry kTargetModes[] = {{128, u"Out of Service (O/S)"}, {16, u"MAN"}, {8, u"AUTO"}};
constexpr int kPageArea = 6184;
constexpr COLORREF kModifiedText = RGB(0, 0, 255);  // an editable row's text while modified
// The pages' reads, and the witness page's that shows time has passed after they ended.
constexpr ULONG kPageRead = 418;
constexpr ULONG kOtherPageRead = 421;
constexpr ULONG kWitnessRead = 318;
constexpr ULONG kPagePeriodMs = 100;  // the DTM's cyclic tick

class DtmLifeUnderAReentrantFrame : public ReentrantFrameModule, public ::testing::WithParamInterface<ScenarioRun> {
protected:
    void OfferInjections(frame::ReentrantFrame& frame, const ScenarioTraits& traits)
    {
        for (const Injection injection : OfferedIn(traits)) {
            auto action = InjectionAction(injection);
            if (injection == Injection::CloseView)
                action = [this] { return CloseViewFromTheFrame(); };
            if (injection == Injection::EditStoredRow)
                action = [this] { return EditTheStoredRow(); };
            if (injection == Injection::EndPageReads || injection == Injection::UnregisterPage)
                action = [this, action] {
                    pageReadsAtInjection_ = Requests(kPageRead).size();
                    otherReadsAtInjection_ = Requests(kOtherPageRead).size();
                    return action();
                };
            frame.Offer(injection, std::move(action));
        }
    }
    void HostViews()
    {
        ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
        Frame().project = std::make_shared<frame::FrameProject>();
        Frame().userInterfaces = std::make_shared<frame::UserInterfaceHost>();
        // "Apply the changes?" and its like: the user goes on.
        Frame().dialogButton = u"buttonYes";
    }
    frame::UserInterfaceHost& Host() { return *Frame().userInterfaces; }
    bool ViewOpen() { return !Host().Open().empty(); }
    // The open view's window, looked up again at each step: the view may have gone since.
    HWND ViewWindow() { return ViewOpen() ? frame::WindowOf(Host().Open().back().control.Get()) : nullptr; }
    HWND ViewControl(int id) { return ViewOpen() ? GetDlgItem(ViewWindow(), id) : nullptr; }
    frame::UiDriver User() { return frame::UiDriver(Host().Window().Window()); }
    bool Dispatching() const { return GetParam().mode == FrameMode::Dispatching; }

    // ---- the steps of a scenario: each says what it needs, and waits for it ----

    bool AtALaterCiPoint() const
    {
        return GetParam().mode == FrameMode::Hostile &&
               std::ranges::any_of(kLaterCiPoints, [&](const LaterCiPoint& later) {
                   return later.scenario == GetParam().scenario && frame::SeedOfPoint(later.point) == GetParam().seed;
               });
    }
    // The need of these an injection made in this run took away, if any.
    std::optional<Need> Taken(Needs needs) const
    {
        if (frame_ == nullptr || !frame_->Injected())
            return std::nullopt;
        for (const Need need : needs)
            for (const TakenAway& taken : kTakenAway)
                if (taken.need == need && taken.by == frame_->Point().injection)
                    return need;
        return std::nullopt;
    }
    bool Met(Need need)
    {
        switch (need) {
        case Need::View:
            return ViewOpen();
        case Need::Online:
            return State() == 12;
        default:
            return true;  // shown by the controls a step waits for
        }
    }
    // Whether the scenario takes its step: once what it needs is there and `ready` (a page, a
    // control) holds, true. What never comes fails the run, naming the step. After an injection
    // that took a need away (the view closed, the DTM taken offline) the step is skipped, and
    // the run says so.
    bool Step(const std::string& step, Needs needs, const std::function<bool()>& ready = {})
    {
        const auto can = [&] { return std::ranges::all_of(needs, [&](Need need) { return Met(need); }) && (!ready || ready()); };
        const bool came = PumpUntil([&] { return Taken(needs).has_value() || can(); });
        if (const std::optional<Need> taken = Taken(needs)) {
            std::printf("[ skipped  ] %s: %s no more after %s\n", step.c_str(), NeedName(*taken),
                        frame::DescribePoint(frame_->Point()).c_str());
            return false;
        }
        if (!came)
            ADD_FAILURE() << step << ": never came";
        return came;
    }
    // A step that found what it needs missing after it waited: a failure, unless an injection
    // took the need away.
    void Missing(const std::string& what, Needs needs)
    {
        if (const std::optional<Need> taken = Taken(needs))
            std::printf("[ skipped  ] %s: %s no more after %s\n", what.c_str(), NeedName(*taken),
                        frame::DescribePoint(frame_->Point()).c_str());
        else
            ADD_FAILURE() << what << ": not found";
    }
    // A control of the view the user can reach (shown and enabled), once it can be reached.
    HWND Control(const std::string& step, int id, Needs needs)
    {
        HWND control = nullptr;
        const auto reachable = [&] {
            control = ViewOpen() ? User().Find(id) : nullptr;
            return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
        };
        return Step(step, needs, reachable) ? control : nullptr;
    }
    // Whether the user clicked the button.
    bool Click(const std::string& button, int id, Needs needs)
    {
        HWND control = Control(button, id, needs);
        if (control != nullptr)
            User().Click(control);
        return control != nullptr;
    }
    // Whether the user chose the item of a combo box, which then shows it.
    bool Choose(const std::string& combo, int id, std::u16string_view item, Needs needs)
    {
        HWND control = Control(combo, id, needs);
        if (control == nullptr)
            return false;
        entered_ = item;
        if (!User().Choose(control, item)) {
            Missing(combo + "'s item " + WideToUtf8(item), needs);
            return false;
        }
        DispatchPending();
        if (Taken(needs))
            return false;
        char16_t shown[256] = {};
        const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
        if (selected >= 0 && SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) < 256)
            SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(shown));
        EXPECT_EQ(std::u16string(shown), item) << combo << " does not show the item chosen";
        return std::u16string(shown) == item;
    }
    // The frame opens a view. A run that closes views holds the worker's calls back while it
    // does: a callback the worker makes meanwhile would come inside the view's Init or after it,
    // as the threads run, and the point would fall elsewhere in the view's start.
    frame::OpeningReport OpenView(const std::function<frame::OpeningReport()>& open)
    {
        std::optional<WorkerCallHeldBack> held;
        if (frame_->Mode() == FrameMode::Hostile && frame_->Point().injection == Injection::CloseView)
            held.emplace().Arm();
        return open();
    }
    // The frame's user closes the view's window: the frame tells the view and releases it
    // after the current message. False when no view is open.
    bool CloseViewFromTheFrame()
    {
        if (!ViewOpen())
            return false;
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(Host().Open().back().invokeId).Get(), &closed);
        return true;
    }
    // The user has closed the view; one refused to go (its Apply failed) the frame closes.
    void ViewClosed()
    {
        DispatchPending();
        CloseViewFromTheFrame();
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen() && Host().Closing() == 0; })) << "the view never closed";
    }
    // What the user's last action left queued on the frame's thread, carried out.
    static void DispatchPending() { PumpUntil([] { return true; }); }

    void RunScenario(Scenario scenario)
    {
        switch (scenario) {
        case Scenario::OnlineAndOffline:
            if (Step("going offline", {Need::Online})) {
                const bool offline = GoOffline();
                if (!Taken({Need::Online})) {
                    EXPECT_TRUE(offline) << "going offline";
                }
            }
            break;
        case Scenario::UploadAndDownload:
            UploadAndDownload();
            break;
        case Scenario::OnlineUpload: {
            const std::size_t before = Log()->CallsOf("OnProgress").size();
            const HRESULT asked = Commands()->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
            if (!Taken({Need::Online})) {
                EXPECT_EQ(asked, S_OK) << "the online upload asked for";
            }
            Step("the online upload's last progress", {Need::Online}, [&] {
                const auto progress = Log()->CallsOf("OnProgress");
                return progress.size() > before && progress.back().text.empty();
            });
            break;
        }
        case Scenario::SaveDuringWork:
            SaveDuringWork();
            break;
        case Scenario::CyclicReadsOnPages:
            CyclicReadsOnPages();
            break;
        case Scenario::TableViewApplyAndClose:
            TableViewApplyAndClose();
            break;
        case Scenario::ParametrizationApplyAndClose:
            ParametrizationApplyAndClose();
            break;
        case Scenario::IconViewApplyAndClose:
            IconViewApplyAndClose();
            break;
        case Scenario::ConnectNeverAnswered:
            ConnectNeverAnswered();
            break;
        }
    }

    void UploadAndDownload()
    {
        for (const bool upload : {true, false}) {
            if (!Step(upload ? "the data set's upload" : "the data set's download", {Need::Online}))
                return;
            VARIANT_BOOL ok = VARIANT_FALSE;
            const HRESULT hr = upload ? access_->UploadDataSet(ScopedBstr(u"").Get(), &ok)
                                      : access_->DownloadDataSet(ScopedBstr(u"").Get(), &ok);
            if (!Taken({Need::Online})) {
                EXPECT_EQ(hr, S_OK) << (upload ? "upload" : "download");
                EXPECT_EQ(ok, VARIANT_TRUE) << (upload ? "upload" : "download");
            }
        }
    }

    // The frame saves while the online upload is queued; the save reports its change.
    void SaveDuringWork()
    {
        ComPtr<IPersistStreamInit> persist = configured_->As<IPersistStreamInit>();
        ComPtr<IStream> stream;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()), S_OK);
        const HRESULT asked = Commands()->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
        if (!Taken({Need::Online})) {
            EXPECT_EQ(asked, S_OK) << "the online upload asked for";
        }
        if (!Step("the save during the upload", {Need::Online}))
            return;
        const std::size_t changes = Log()->CallsOf("OnParameterChanged").size();
        const HRESULT saved = persist->Save(stream.Get(), TRUE);
        // Going offline meanwhile (state 11) refuses the save.
        if (Taken({Need::Online}))
            return;
        EXPECT_EQ(saved, S_OK) << "the save during the upload";
        Step("the save's change document", {}, [&] { return Log()->CallsOf("OnParameterChanged").size() > changes; });
    }

    // Two pages read for some periods; the first ends its reads, then both go.
    void CyclicReadsOnPages()
    {
        OpenPage({{kPageRead, kPagePeriodMs}});
        OpenPage({{kOtherPageRead, kPagePeriodMs}});
        const bool read =
            Step("three reads of the second page", {Need::Online}, [&] { return Requests(kOtherPageRead).size() >= 3; });
        if (read && pageEnded_) {
            // Two periods of the other page later, the page ended by the injection reads no
            // more: one asked for before the injection may still come.
            const std::size_t other = std::max(otherReadsAtInjection_, Requests(kOtherPageRead).size());
            if (Step("two more reads of the second page", {Need::Online},
                     [&] { return Requests(kOtherPageRead).size() >= other + 2; })) {
                EXPECT_LE(Requests(kPageRead).size(), pageReadsAtInjection_ + 1);
            }
        }
        InjectionAction(Injection::EndPageReads)();
        for (ComPtr<IUnknown>& page : pages_)
            ReleasePage(page);
    }

    void TableViewApplyAndClose()
    {
        const frame::OpeningReport opened = OpenView([&] {
            return Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0));
        });
        if (Dispatching()) {
            ASSERT_EQ(opened.hr, S_OK);
        }
        const std::u16string typed = ValueText(kPvFilterTime) == u"2.5" ? u"3.5" : u"2.5";
        if (TypeIntoTheTableView(typed))
            Click("the TableView's Apply", kApplyButton, {Need::View, Need::Lock});
        if (Dispatching()) {
            EXPECT_TRUE(PumpUntil([&] { return ValueText(kPvFilterTime) == typed; }));
        }
        if (heldPastTheScenario_ != nullptr) {
            heldPastTheScenario_->Arm();
            closedNoticesAtArm_ = Log()->CallsOf("OnApplicationClosed").size();
        }
        Click("the TableView's OK", kOkButton, {Need::View});
        storesDone_ = true;
        ExpectTheEntryKept("OK", {Need::View, Need::Online, Need::Lock}, [&] {
            return frame::GridShowsModified(ViewControl(kTableGrid), kPvFilterTimeName, kPvFilterTimeLabel, entered_);
        });
        ViewClosed();
    }
    // The group whose grid shows the filter time, selected, and the value typed into its line.
    bool TypeIntoTheTableView(const std::u16string& typed)
    {
        if (!Step("the TableView's groups", {Need::View}, [&] { return !frame::TreeOf(ViewControl(kTreeControl)).empty(); }))
            return false;
        for (const frame::TreeEntry& entry : frame::TreeOf(ViewControl(kTreeControl))) {
            if (!Step("a group of the TableView", {Need::View}))
                return false;
            SendMessageW(ViewControl(kTreeControl), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
            DispatchPending();
            if (!frame::ShowsParameter(frame::HostedControlLines(ViewControl(kTableGrid)), kPvFilterTimeName,
                                       kPvFilterTimeLabel))
                continue;
            if (!Step("the TableView's line of the filter time", {Need::View, Need::Lock}))
                return false;
            entered_ = typed;  // before: an edit the frame's loop makes while it is taken comes after it
            if (frame::TypeIntoGrid(ViewControl(kTableGrid), kPvFilterTimeName, kPvFilterTimeLabel, typed))
                return true;
            break;
        }
        Missing("the TableView's group of the filter time", {Need::View});
        return false;
    }

    void ParametrizationApplyAndClose()
    {
        const std::size_t progress = Log()->CallsOf("OnProgress").size();
        const frame::OpeningReport opened = OpenView(
            [&] { return Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize)); });
        if (Dispatching()) {
            ASSERT_EQ(opened.hr, S_OK);
        }
        // The view reads the device as it opens (the online upload, which the DTM's worker
        // starts), and shows what it read over a choice the user made meanwhile: the user waits.
        Step("the Parametrization's online upload", {Need::View, Need::Online}, [&] {
            const auto reports = Log()->CallsOf("OnProgress");
            return reports.size() > progress && reports.back().text.empty();
        });
        // The page's controls can be edited only online, with the data set's lock held.
        const Needs editing = {Need::View, Need::Online, Need::Lock};
        if (Step("the target-mode page in the tree", {Need::View}, [&] {
                const auto tree = frame::TreeOf(ViewControl(kTreeControl));
                return std::ranges::any_of(tree, [](const frame::TreeEntry& entry) { return entry.path == kTargetModePage; });
            })) {
            EXPECT_TRUE(frame::SelectPath(ViewControl(kTreeControl), kTargetModePage));
            DispatchPending();
            if (Choose("the target mode's combo box", kTargetModeCombo, u"MAN",
                       {Need::View, Need::Online, Need::Lock, Need::English}))
                Click("the Parametrization's Apply", kApplyButton, editing);
        }
        if (Dispatching()) {
            EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"16"; }));
        }
        // Back to AUTO, and closed without Apply: the view asks, the user says Yes.
        const bool changed = Choose("the target mode's combo box", kTargetModeCombo, u"AUTO",
                                    {Need::View, Need::Online, Need::Lock, Need::English});
        const std::size_t asked = Log()->CallsOf("UserDialog").size();
        Click("the Parametrization's Close", kCloseButton, {Need::View});
        storesDone_ = true;
        if (Dispatching()) {
            EXPECT_TRUE(changed);
            EXPECT_GT(Log()->CallsOf("UserDialog").size(), asked) << "no question before the close";
            EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"8"; }));
        }
        // The frame answers the question Yes.
        if (Log()->CallsOf("UserDialog").size() > asked)
            ExpectTheEntryKept("Close", {Need::View, Need::Online, Need::Lock, Need::English},
                               [&] { return ComboShowsModified(entered_); });
        // A view the Yes left open over the entry the frame closes: it asks, the frame answers
        // Yes, and the DTM then holds the user's last entry.
        const std::size_t askedAtClose = Log()->CallsOf("UserDialog").size();
        const bool shownOpen = ViewOpen() && ComboShowsModified(entered_);
        if (AtALaterCiPoint()) {
            EXPECT_TRUE(shownOpen) << "the point no longer leaves the view open over the user's entry";
        }
        ViewClosed();
        const bool askedAgain = Log()->CallsOf("UserDialog").size() > askedAtClose;
        if (shownOpen && !Taken({Need::View, Need::Online, Need::Lock, Need::English})) {
            EXPECT_TRUE(askedAgain) << "the frame's close asked nothing about the entry the view showed";
        }
        if (askedAgain || shownOpen)
            ExpectTheEntryKept("the frame's close", {Need::View, Need::Online, Need::Lock, Need::English},
                               [] { return false; });
    }

    // Offline, then online again with a connect the frame never answers, which the frame gives
    // up: the DTM is offline at once, the connect left unanswered in the channel.
    void ConnectNeverAnswered()
    {
        if (!Step("going offline", {Need::Online}))
            return;
        const bool offline = GoOffline();
        if (Taken({Need::Online}))
            return;
        ASSERT_TRUE(offline) << "going offline";
        Channel().AddFault(frame::ChannelFault(frame::RequestKind::Connect).Deliver(frame::Delivery::Never));
        ASSERT_TRUE(Connect()) << "going online";
        if (!Step("the connect sent", {}, [&] { return State() == 10 && Channel().PendingInvokeIds() == 1; }))
            return;
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(dtm_->PrepareToReleaseCommunication(&done), S_OK);
        EXPECT_EQ(done, VARIANT_TRUE);
        EXPECT_EQ(State(), 9) << "the connect given up";
    }

    void IconViewApplyAndClose()
    {
        const frame::OpeningReport opened = OpenView(
            [&] { return Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)); });
        if (Dispatching()) {
            ASSERT_EQ(opened.hr, S_OK);
        }
        // The view, as it opens, has the DTM tell the frame through its worker that the view's
        // function is taken: the user goes on once the worker has told the frame all it had.
        EXPECT_TRUE(WorkerToldAll(u"the IconView opened")) << "the worker's notice never came";
        const std::u16string typed = ValueText(kPvFilterTime) == u"4.5" ? u"5.5" : u"4.5";
        TypeIntoTheIconView(typed);
        if (Dispatching()) {
            EXPECT_TRUE(PumpUntil([&] { return ValueText(kPvFilterTime) == typed; }));
        }
        Click("the IconView's Close", kCloseButton, {Need::View});
        storesDone_ = true;
        ExpectTheIconViewsEntryKept("Close");
        ViewClosed();
    }
    // After a group switch or Close: the DTM holds what the user entered last, or the view is
    // open with the old group and shows the entry, modified.
    void ExpectTheIconViewsEntryKept(const char* action)
    {
        ExpectTheEntryKept(action, {Need::View, Need::Lock}, [&] {
            HWND grid = ShownInformationGrid();
            return grid != nullptr &&
                   frame::GridShowsModified(grid, kPvFilterTimeName, kPvFilterTimeLabel, entered_);
        });
    }
    // The "Analog Input 1" page, its filter time typed, then another group: the page's edits
    // are stored as the group changes.
    void TypeIntoTheIconView(const std::u16string& typed)
    {
        if (!Step("the IconView's groups", {Need::View},
                  [&] { return SendMessageW(ViewControl(kGroupList), LVM_GETITEMCOUNT, 0, 0) > 0; }))
            return;
        const int groups = static_cast<int>(SendMessageW(ViewControl(kGroupList), LVM_GETITEMCOUNT, 0, 0));
        for (int group = 0; group < groups; ++group) {
            if (!Step("a group of the IconView", {Need::View}))
                return;
            frame::SelectListItem(ViewControl(kGroupList), group);
            DispatchPending();
            const int tabs = static_cast<int>(SendMessageW(ViewControl(kPageTabs), TCM_GETITEMCOUNT, 0, 0));
            for (int tab = 0; tab < tabs; ++tab) {
                if (frame::TabTitle(ViewControl(kPageTabs), tab) != u"Analog Input 1")
                    continue;
                frame::FocusTab(ViewControl(kPageTabs), tab);
                DispatchPending();
                const HWND grid = Control("the Analog Input 1 page's grid", kInformationGrid, {Need::View});
                if (grid == nullptr)
                    return;
                entered_ = typed;
                if (!frame::TypeIntoGrid(grid, kPvFilterTimeName, kPvFilterTimeLabel, typed)) {
                    Missing("the Analog Input 1 page's line of the filter time", {Need::View});
                    return;
                }
                if (Step("another group of the IconView", {Need::View})) {
                    frame::SelectListItem(ViewControl(kGroupList), group == 0 ? 1 : 0);
                    DispatchPending();
                    ExpectTheIconViewsEntryKept("the group switch");
                }
                return;
            }
        }
        Missing("the IconView's Analog Input 1 page", {Need::View});
    }

    // ---- the user's second action: an edit of the row the scenario stores ----

    // What the injection enters: none of the scenario's own values, the user's last entry or
    // the DTM's value before.
    std::u16string OtherEntry(ULONG id, std::initializer_list<std::u16string_view> candidates)
    {
        for (const std::u16string_view candidate : candidates)
            if (candidate != entered_ && candidate != ValueText(id) && candidate != startValues_[id])
                return std::u16string(candidate);
        return {};
    }
    // The injection: through the control the scenario uses, the row it stores gets another
    // value, while the store runs or before it. Nothing once the scenario's stores are done, or
    // when the view or the row cannot be reached.
    bool EditTheStoredRow()
    {
        if (storesDone_ || !ViewOpen())
            return false;
        // Once the view asked to be closed it has stored what it stores, but for the IconView,
        // which stores once more as the frame lets it go.
        if (GetParam().scenario != Scenario::IconViewApplyAndClose &&
            Log()->CallsOf("CloseActiveXControlRequest").size() > closeRequestsAtStart_)
            return false;
        switch (GetParam().scenario) {
        case Scenario::TableViewApplyAndClose:
            return EditInTheGrid(TableViewFilterTimeGrid(), OtherEntry(kPvFilterTime, {u"4.5", u"5.5", u"6.5"}));
        case Scenario::IconViewApplyAndClose:
            return EditInTheGrid(IconViewFilterTimeGrid(), OtherEntry(kPvFilterTime, {u"6.5", u"7.5", u"8.5"}));
        case Scenario::ParametrizationApplyAndClose:
            return ChooseTheTargetMode();
        default:
            return false;
        }
    }
    bool EditInTheGrid(HWND grid, const std::u16string& entry)
    {
        if (grid == nullptr || entry.empty() ||
            frame::GridLine(grid, kPvFilterTimeName, kPvFilterTimeLabel).find("editable") == std::string::npos)
            return false;
        const std::u16string was = entered_;
        entered_ = entry;
        if (frame::TypeIntoGrid(grid, kPvFilterTimeName, kPvFilterTimeLabel, entry) &&
            frame::GridLine(grid, kPvFilterTimeName, kPvFilterTimeLabel).find(" = " + WideToUtf8(entry) + " [") !=
                std::string::npos)
            return true;
        entered_ = was;
        return false;
    }
    // The TableView's grid once it shows the filter time: the user selects its group.
    HWND TableViewFilterTimeGrid()
    {
        HWND grid = ViewControl(kTableGrid);
        for (const frame::TreeEntry& entry : frame::TreeOf(ViewControl(kTreeControl))) {
            if (!frame::GridLine(grid, kPvFilterTimeName, kPvFilterTimeLabel).empty())
                return grid;
            SendMessageW(ViewControl(kTreeControl), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
            DispatchPending();
        }
        return frame::GridLine(grid, kPvFilterTimeName, kPvFilterTimeLabel).empty() ? nullptr : grid;
    }
    // The grid of the IconView's page shown; the user first shows the "Analog Input 1" page.
    HWND ShownInformationGrid()
    {
        HWND area = ViewControl(kPageArea);
        for (HWND page = area != nullptr ? ::GetWindow(area, GW_CHILD) : nullptr; page != nullptr;
             page = ::GetWindow(page, GW_HWNDNEXT))
            if (IsWindowVisible(page))
                return GetDlgItem(page, kInformationGrid);
        return nullptr;
    }
    HWND IconViewFilterTimeGrid()
    {
        const auto shown = [&] {
            HWND grid = ShownInformationGrid();
            return grid != nullptr && !frame::GridLine(grid, kPvFilterTimeName, kPvFilterTimeLabel).empty() ? grid
                                                                                                           : nullptr;
        };
        const int groups = static_cast<int>(SendMessageW(ViewControl(kGroupList), LVM_GETITEMCOUNT, 0, 0));
        for (int group = 0; group < groups && shown() == nullptr && ViewOpen(); ++group) {
            frame::SelectListItem(ViewControl(kGroupList), group);
            DispatchPending();
            const int tabs = static_cast<int>(SendMessageW(ViewControl(kPageTabs), TCM_GETITEMCOUNT, 0, 0));
            for (int tab = 0; tab < tabs && shown() == nullptr; ++tab)
                if (frame::TabTitle(ViewControl(kPageTabs), tab) == u"Analog Input 1") {
                    frame::FocusTab(ViewControl(kPageTabs), tab);
                    DispatchPending();
                }
        }
        return ViewOpen() ? shown() : nullptr;
    }
    // The target mode's page shown, and a mode chosen that is neither the one being stored nor
    // the DTM's before.
    bool ChooseTheTargetMode()
    {
        if (TargetModeCombo() == nullptr || !IsWindowVisible(TargetModeCombo())) {
            frame::SelectPath(ViewControl(kTreeControl), kTargetModePage);
            DispatchPending();
        }
        HWND combo = TargetModeCombo();
        if (combo == nullptr || !IsWindowVisible(combo) || !IsWindowEnabled(combo))
            return false;
        std::u16string entry;
        for (const TargetModeEntry& mode : kTargetModes)
            if (entry.empty() && mode.text != entered_ && Decimal(mode.value) != ValueText(kTargetMode) &&
                Decimal(mode.value) != startValues_[kTargetMode])
                entry = mode.text;
        const std::u16string was = entered_;
        entered_ = entry;
        if (!entry.empty() && User().Choose(combo, entry)) {
            DispatchPending();
            if (ComboShows(entry))
                return true;
        }
        entered_ = was;
        return false;
    }
    HWND TargetModeCombo() { return ViewOpen() ? User().Find(kTargetModeCombo) : nullptr; }
    bool ComboShows(std::u16string_view item)
    {
        HWND combo = TargetModeCombo();
        char16_t shown[256] = {};
        const LRESULT selected = combo != nullptr ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : -1;
        if (selected >= 0 && SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) < 256)
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(shown));
        return item == shown;
    }
    // The combo box shows the entry in the colour of a modified row.
    bool ComboShowsModified(std::u16string_view item)
    {
        return ComboShows(item) && frame::PaintedTextColour(TargetModeCombo()) == kModifiedText;
    }
    // The invariant of an action that stores (OK, Close, a group switch): the DTM holds what the
    // user entered last, or the view is still open and shows it, modified. Not where an
    // injection took away what storing needs.
    void ExpectTheEntryKept(const char* action, Needs needs, const std::function<bool()>& shownModified)
    {
        if (entered_.empty() || Taken(needs))
            return;
        const ULONG id = GetParam().scenario == Scenario::ParametrizationApplyAndClose ? kTargetMode : kPvFilterTime;
        std::u16string held = entered_;
        for (const TargetModeEntry& mode : kTargetModes)
            if (id == kTargetMode && mode.text == entered_)
                held = Decimal(mode.value);
        EXPECT_TRUE(PumpUntil([&] { return ValueText(id) == held || (ViewOpen() && shownModified()); }))
            << "after " << action << " the DTM holds " << WideToUtf8(ValueText(id)) << ", not the user's last entry "
            << WideToUtf8(entered_) << ", and the view " << (ViewOpen() ? "does not show it modified" : "is closed");
    }

    // The frame saves the DTM, as it does after the DTM's save request: by then a change
    // document has named every parameter whose stored value is not the one of the start.
    void ExpectChangesReportedBySave()
    {
        ComPtr<IPersistStreamInit> persist = configured_->As<IPersistStreamInit>();
        ComPtr<IStream> stream;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()), S_OK);
        ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK) << "the save in state " << State();
        for (const auto& [id, start] : startValues_) {
            if (ValueText(id) == start)
                continue;
            const std::u16string mark = u"id=\"" + Decimal(id) + u"\"";
            EXPECT_TRUE(PumpUntil([&] {
                const auto calls = Log()->CallsOf("OnParameterChanged");
                return std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(std::min(changesAtStart_, calls.size())),
                                   calls.end(), [&](const frame::RecordedCall& call) {
                                       return WithoutSpaces(call.text).find(mark) != std::u16string::npos;
                                   });
            })) << "no change document names parameter " << id;
        }
    }
    static std::u16string Decimal(ULONG id)
    {
        const std::string digits = std::to_string(id);
        return std::u16string(digits.begin(), digits.end());
    }
    static std::u16string WithoutSpaces(std::u16string text)
    {
        std::erase_if(text, [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
        return text;
    }

    // Once every page and view has gone, a witness page reads three times and nothing else is
    // read meanwhile: no cyclic read outlives its page.
    void ExpectNoReadOutlivesItsPage()
    {
        if (State() != 12)
            return;
        const std::size_t from = Channel().Requests().size();
        OpenPage({{kWitnessRead, kPagePeriodMs}});
        ASSERT_TRUE(PumpUntil([&] { return Requests(kWitnessRead, from).size() >= 3; })) << "the witness page's reads";
        for (const auto& [slot, index] : ReadsAfterTheWitness(kWitnessRead, from))
            ADD_FAILURE() << "slot " << int(slot) << " index " << int(index) << " read after its page had gone";
    }

    std::map<ULONG, std::u16string> startValues_;
    // What the user entered last into the row the scenario stores; its stores are done.
    std::u16string entered_;
    bool storesDone_ = false;
    std::size_t closeRequestsAtStart_ = 0;
    std::size_t changesAtStart_ = 0;
    std::size_t pageReadsAtInjection_ = 0;
    std::size_t otherReadsAtInjection_ = 0;
    WorkerCallHeldBack* heldPastTheScenario_ = nullptr;
    std::size_t closedNoticesAtArm_ = 0;
};

TEST_P(DtmLifeUnderAReentrantFrame, ComesThroughWithItsInvariants)
{
    const ScenarioRun& run = GetParam();
    const ScenarioTraits& traits = TraitsOf(run.scenario);
    StartOnline();
    if (traits.opensViews)
        HostViews();
    for (const ULONG id : {kPvFilterTime, kTargetMode})
        startValues_[id] = ValueText(id);
    changesAtStart_ = Log()->CallsOf("OnParameterChanged").size();
    closeRequestsAtStart_ = Log()->CallsOf("CloseActiveXControlRequest").size();
    std::optional<WorkerCallHeldBack> held;
    if (run.heldPastIt)
        heldPastTheScenario_ = &held.emplace();
    auto frame = std::make_shared<frame::ReentrantFrame>(run.mode, run.seed);
    // The views' scenarios also meet the frame thread's sends to the worker: a view's start,
    // its pages shown and hidden, its close.
    if (traits.opensViews)
        frame->WatchSends();
    if (run.mode == FrameMode::Hostile)
        OfferInjections(*frame, traits);
    UseFrame(frame);
    SCOPED_TRACE(run.mode == FrameMode::Hostile ? frame::DescribePoint(frame->Point()) : "dispatching");

    // The scenario reaches its point, then the DTM settles.
    RunScenario(run.scenario);
    if (held) {
        // Held, or not yet sent: either way it comes while the run waits for the DTM to settle.
        EXPECT_EQ(Log()->CallsOf("OnApplicationClosed").size(), closedNoticesAtArm_) << "the closed notice came before";
        held->LetGo();
    }
    AwaitSettledNotice();
    if (run.mode == FrameMode::Hostile) {
        if (run.mustReach) {
            ASSERT_TRUE(settled_.injected) << "the injection was not made before the DTM settled";
        } else if (!settled_.injected) {
            std::printf("[ no point ] %s: %s not %s before the DTM settled\n", traits.name,
                        frame::DescribePoint(frame->Point()).c_str(), frame->Reached() ? "made" : "reached");
        }
    }
    ExpectSettled(traits.mayRemain);

    if (run.mode == FrameMode::Dispatching) {
        // The callbacks the scenario made the DTM call, up to the settled notice.
        std::vector<Callback> reached;
        std::string names;
        for (unsigned kind = 0; kind < static_cast<unsigned>(Callback::Count); ++kind)
            if (settled_.reached[kind] > 0) {
                reached.push_back(static_cast<Callback>(kind));
                names += std::string(names.empty() ? "" : ", ") + frame::CallbackName(static_cast<Callback>(kind));
            }
        EXPECT_EQ(reached, traits.reached) << "the scenario reaches: " << names;
    }
    // The witness's reads and the save are no part of the scenario: the frame no longer re-enters.
    Frame().reentrancy.reset();
    Channel().SetReentrancy(nullptr);
    frame->StopWatchingSends();
    ExpectNoReadOutlivesItsPage();
    ExpectChangesReportedBySave();
    if (settled_.injected)
        std::printf("[ point    ] %s: %s\n", traits.name, frame::DescribePoint(frame->Point()).c_str());
}

// The CI set: each scenario's dispatching run, and its hostile runs at the first callback of
// every kind it reaches, with each injection offered in it, and at the later points listed
// above. K7140_HOSTILE_SEEDS=N instead runs
// seeds 0 to N-1 of each scenario.
// ThreadSanitizer's build runs the dispatching runs only (a sweep asked for runs there too):
// the hostile ones would take its CI run too long, and they run in the other sanitizers' build.
#if defined(__SANITIZE_THREAD__)
constexpr bool kHostileCiRuns = false;
#else
constexpr bool kHostileCiRuns = true;
#endif

std::vector<ScenarioRun> Runs()
{
    std::vector<ScenarioRun> runs;
    const unsigned sweep = SweepSeeds();
    for (const ScenarioTraits& traits : AllScenarios()) {
        runs.push_back({traits.scenario, FrameMode::Dispatching, 0});
        if (sweep > 0) {
            for (std::uint32_t seed = 0; seed < sweep; ++seed)
                runs.push_back({traits.scenario, FrameMode::Hostile, seed});
            continue;
        }
        // The connect never answered: its dispatching run only (a sweep runs it hostile too).
        if (!kHostileCiRuns || traits.scenario == Scenario::ConnectNeverAnswered)
            continue;
        for (const Callback kind : traits.reached)
            for (const Injection injection : OfferedIn(traits)) {
                const CiPoint point{traits.scenario, kind, injection};
                if (std::ranges::find(kNoViewToClose, point) != std::end(kNoViewToClose) ||
                    std::ranges::find(kNothingToEdit, point) != std::end(kNothingToEdit))
                    continue;
                const std::uint32_t seed = frame::SeedOfPoint({kind, 1, injection});
                runs.push_back({traits.scenario, FrameMode::Hostile, seed, true});
                if (std::ranges::find(kHeldPastTheScenario, point) != std::end(kHeldPastTheScenario))
                    runs.push_back({traits.scenario, FrameMode::Hostile, seed, true, true});
            }
        for (const LaterCiPoint& later : kLaterCiPoints)
            if (later.scenario == traits.scenario)
                runs.push_back({traits.scenario, FrameMode::Hostile, frame::SeedOfPoint(later.point), true});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DtmLifeUnderAReentrantFrame, ::testing::ValuesIn(Runs()), RunName);

}  // namespace
}  // namespace k7140::test
