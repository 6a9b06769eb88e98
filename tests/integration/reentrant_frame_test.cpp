// The DTM through a frame whose message loop runs at every callback (the dispatching mode)
// and one that also injects, at a seeded point, what a user or the frame may do then (the
// hostile mode). Each scenario of the DTM's life runs under both, with its invariants checked.
// A longer sweep: K7140_HOSTILE_SEEDS=N on the command line runs seeds 0 to N-1 per scenario
// instead of the CI set.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "integration/online_module.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IDtmActiveXControl.h"
#include "lib/reentrant_frame.h"
#include "lib/stand_in_user_interface.h"
#include "platform/com/call_wait_hook.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"

namespace k7140::test {
namespace {

using frame::Callback;
using frame::FrameMode;
using frame::Injection;

constexpr LONG kCommandEndCyclicReads = 2;
constexpr LONG kCommandOnlineUpload = 25;
constexpr LONG kCommandIdentifyDevice = 26;

unsigned SweepSeeds()
{
    const char* seeds = std::getenv("K7140_HOSTILE_SEEDS");
    return seeds != nullptr ? static_cast<unsigned>(std::strtoul(seeds, nullptr, 10)) : 0;
}

class ReentrantFrameModule : public OnlineModule {
protected:
    void UseFrame(std::shared_ptr<frame::ReentrantFrame> frame)
    {
        frame_ = std::move(frame);
        Frame().reentrancy = frame_;
        Channel().SetReentrancy(frame_);
    }
    void TearDown() override
    {
        com_apartment::SetCallWaitHook(nullptr);
        if (frame_ != nullptr) {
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
        frame::StandInSettings settings;
        settings.registrationFlags = 1;
        settings.cyclicReads = std::move(reads);
        ComPtr<IUnknown> page;
        EXPECT_EQ(frame::StandInUserInterface::Create(settings, page.GetAddressOf()), S_OK);
        ComPtr<IDtmActiveXControl> control;
        EXPECT_EQ(page.As(&control), S_OK);
        const std::u16string id = u"0C5A6B7D-1E2F-4A3B-9C4D-5E6F7A8B9C0" + std::u16string(1, u'0' + pages_.size());
        VARIANT_BOOL registered = VARIANT_FALSE;
        EXPECT_EQ(control->Init(ScopedBstr(id).Get(), ScopedBstr(u"").Get(), dtm_.Get(), &registered), S_OK);
        pages_.push_back(page);
        return page.Get();
    }
    static void ReleasePage(ComPtr<IUnknown>& page)
    {
        if (page == nullptr)
            return;
        ComPtr<IDtmActiveXControl> control;
        page.As(&control);
        VARIANT_BOOL released = VARIANT_FALSE;
        control->PrepareToRelease(&released);
        page.Reset();
    }
    // What the harness does for each injection; the page ones act on the first page opened.
    std::function<void()> InjectionAction(Injection injection)
    {
        switch (injection) {
        case Injection::EndPageReads:
            return [this] {
                if (pages_.empty() || pages_.front() == nullptr)
                    return;
                ComPtr<IDtmActiveXControl> control;
                pages_.front().As(&control);
                const auto* page = static_cast<frame::StandInUserInterface*>(control.Get());
                Commands()->ExecuteCommand(ScopedVariant(kCommandEndCyclicReads),
                                           ScopedVariant(std::u16string_view(page->InvokeId())));
                pageEnded_ = true;
            };
        case Injection::UnregisterPage:
            return [this] {
                if (pages_.empty() || pages_.front() == nullptr)
                    return;
                ComPtr<IUnknown> page = pages_.front();
                ReleasePage(pages_.front());
                pageEnded_ = true;
            };
        case Injection::SwitchLanguage:
            return [this] {
                VARIANT_BOOL done = VARIANT_FALSE;
                dtm_->SetLanguage(1031, &done);
            };
        case Injection::RefuseLock:
            return [this] { Frame().lock = frame::LockAnswer{S_OK, false}; };
        case Injection::DropConnection:
            return [this] { Channel().DropConnections(); };
        case Injection::PrepareToRelease:
            return [this] {
                VARIANT_BOOL done = VARIANT_FALSE;
                dtm_->PrepareToReleaseCommunication(&done);
            };
        default:
            return {};
        }
    }
    // The invariants every scenario ends with: the DTM settles, online only while the channel
    // holds its connection, with nothing in flight, every document it handed the frame valid
    // and every lock given back.
    void CheckInvariants()
    {
        // A dropped connection reaches the DTM as a posted answer: it may still be on its way.
        ASSERT_TRUE(PumpUntil([&] {
            return State() == 8 || State() == 9 || (State() == 12 && !Channel().OpenConnections().empty());
        })) << State();
        ASSERT_TRUE(PumpUntil([&] { return Channel().PendingInvokeIds() == 0; }));
        if (State() == 12) {
            EXPECT_FALSE(Channel().OpenConnections().empty());
        }
        EXPECT_TRUE(Log()->InvalidDocuments().empty());
        EXPECT_EQ(Log()->LocksHeld(), 0);
    }

    std::shared_ptr<frame::ReentrantFrame> frame_;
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
    WorkerCallHold hold(run.ordinal, [&, action = InjectionAction(run.injection)] {
        pageReadsAtInjection = Requests(kPageRead).size();
        action();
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
    CheckInvariants();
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
    for (const WorkerSide side : {WorkerSide::Connect, WorkerSide::Disconnect, WorkerSide::IdentifyDevice}) {
        for (const unsigned ordinal : {1u, 3u})
            runs.push_back({side, ordinal, Injection::DropConnection});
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

enum class Scenario { OnlineAndOffline, UploadAndDownload, OnlineUpload, SaveDuringWork };

const char* ScenarioName(Scenario scenario)
{
    switch (scenario) {
    case Scenario::OnlineAndOffline:
        return "OnlineAndOffline";
    case Scenario::UploadAndDownload:
        return "UploadAndDownload";
    case Scenario::OnlineUpload:
        return "OnlineUpload";
    case Scenario::SaveDuringWork:
        return "SaveDuringWork";
    }
    return "?";
}

struct ScenarioRun {
    Scenario scenario;
    FrameMode mode;
    std::uint32_t seed;
};

std::string RunName(const ::testing::TestParamInfo<ScenarioRun>& info)
{
    const ScenarioRun& run = info.param;
    return std::string(ScenarioName(run.scenario)) + (run.mode == FrameMode::Dispatching ? "_Dispatching" : "_Hostile") +
           (run.mode == FrameMode::Hostile ? "_" + std::to_string(run.seed) : std::string());
}

class DtmLifeUnderAReentrantFrame : public ReentrantFrameModule, public ::testing::WithParamInterface<ScenarioRun> {
protected:
    // The hostile frame's injections this harness can make in a module test.
    void OfferInjections(frame::ReentrantFrame& frame)
    {
        for (const Injection injection : {Injection::SwitchLanguage, Injection::RefuseLock, Injection::DropConnection,
                                          Injection::PrepareToRelease})
            frame.Offer(injection, InjectionAction(injection));
    }
    void RunScenario(Scenario scenario)
    {
        switch (scenario) {
        case Scenario::OnlineAndOffline:
            GoOffline();
            break;
        case Scenario::UploadAndDownload: {
            VARIANT_BOOL ok = VARIANT_FALSE;
            access_->UploadDataSet(ScopedBstr(u"").Get(), &ok);
            access_->DownloadDataSet(ScopedBstr(u"").Get(), &ok);
            break;
        }
        case Scenario::OnlineUpload: {
            const std::size_t before = Log()->CallsOf("OnProgress").size();
            Commands()->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
            PumpUntil([&] {
                const auto progress = Log()->CallsOf("OnProgress");
                return progress.size() > before && progress.back().text.empty();
            });
            break;
        }
        case Scenario::SaveDuringWork: {
            ComPtr<IPersistStreamInit> persist = configured_->As<IPersistStreamInit>();
            ComPtr<IStream> stream;
            CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
            Commands()->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
            persist->Save(stream.Get(), TRUE);
            PumpUntil([&] { return !Log()->CallsOf("OnParameterChanged").empty(); });
            break;
        }
        }
    }
};

TEST_P(DtmLifeUnderAReentrantFrame, ComesThroughWithItsInvariants)
{
    const ScenarioRun& run = GetParam();
    StartOnline();
    auto frame = std::make_shared<frame::ReentrantFrame>(run.mode, run.seed);
    if (run.mode == FrameMode::Hostile)
        OfferInjections(*frame);
    UseFrame(frame);
    SCOPED_TRACE(run.mode == FrameMode::Hostile ? frame::DescribePoint(frame->Point()) : "dispatching");
    RunScenario(run.scenario);
    CheckInvariants();
    if (frame->Reached())
        std::printf("[ point    ] %s: %s\n", ScenarioName(run.scenario), frame::DescribePoint(frame->Point()).c_str());
}

std::vector<ScenarioRun> Runs()
{
    const Scenario scenarios[] = {Scenario::OnlineAndOffline, Scenario::UploadAndDownload, Scenario::OnlineUpload,
                                  Scenario::SaveDuringWork};
    std::vector<ScenarioRun> runs;
    for (const Scenario scenario : scenarios) {
        runs.push_back({scenario, FrameMode::Dispatching, 0});
        const unsigned sweep = SweepSeeds();
        if (sweep > 0) {
            for (std::uint32_t seed = 0; seed < sweep; ++seed)
                runs.push_back({scenario, FrameMode::Hostile, seed});
            continue;
        }
        // CI: the first progress report and the first request to the channel, with each
        // injection; the other kinds are for the sweep.
        for (const unsigned kind : {static_cast<unsigned>(Callback::Progress), static_cast<unsigned>(Callback::Communication)})
            for (unsigned injection = 0; injection < static_cast<unsigned>(Injection::Count); ++injection)
                if (injection == static_cast<unsigned>(Injection::SwitchLanguage) ||
                    injection == static_cast<unsigned>(Injection::RefuseLock) ||
                    injection == static_cast<unsigned>(Injection::DropConnection) ||
                    injection == static_cast<unsigned>(Injection::PrepareToRelease))
                    runs.push_back({scenario, FrameMode::Hostile,
                                    frame::SeedOfPoint({static_cast<Callback>(kind), 1,
                                                        static_cast<Injection>(injection)})});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DtmLifeUnderAReentrantFrame, ::testing::ValuesIn(Runs()), RunName);

}  // namespace
}  // namespace k7140::test
