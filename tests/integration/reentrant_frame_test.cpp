// The DTM through a frame whose message loop runs at every callback (the dispatching mode)
// and one that also injects, at a seeded point, what a user or the frame may do then (the
// hostile mode). Each scenario of the DTM's life runs under both, with its invariants checked.
// A longer sweep: K7140_HOSTILE_SEEDS=N on the command line runs seeds 0 to N-1 per scenario
// instead of the CI set.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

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
#include "platform/ui/window.h"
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
        const std::u16string id = u"0C5A6B7D-1E2F-4A3B-9C4D-5E6F7A8B9C0" + std::u16string(1, u'0' + pages_.size());
        ComPtr<IUnknown> page;
        EXPECT_EQ(OpenReadingPage(dtm_.Get(), id, std::move(reads), &page), S_OK);
        pages_.push_back(page);
        return page.Get();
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

enum class Scenario {
    OnlineAndOffline,
    UploadAndDownload,
    OnlineUpload,
    SaveDuringWork,
    CyclicReadsOnPages,
    TableViewApplyAndClose,
    ParametrizationApplyAndClose,
    IconViewApplyAndClose,
};

// What a scenario reaches and what the hostile frame may do in it. `reached` is checked by
// the scenario's dispatching run, so the CI set built from it reaches what the scenario does.
struct ScenarioTraits {
    Scenario scenario;
    const char* name;
    std::vector<Callback> reached;
    std::vector<Injection> own;  // injections that only this scenario can make happen
    bool opensViews;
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
         {C::SaveRequest, C::FunctionEvent, C::Lock, C::Communication, C::ViewRequest}, {I::CloseView}, true},
        {Scenario::ParametrizationApplyAndClose, "ParametrizationApplyAndClose",
         {C::Progress, C::Dialog, C::SaveRequest, C::FunctionEvent, C::Lock, C::Communication, C::ViewRequest},
         {I::CloseView}, true},
        {Scenario::IconViewApplyAndClose, "IconViewApplyAndClose",
         {C::SaveRequest, C::FunctionEvent, C::Lock, C::ViewRequest}, {I::CloseView}, true},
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

struct ScenarioRun {
    Scenario scenario;
    FrameMode mode;
    std::uint32_t seed;
};

std::string RunName(const ::testing::TestParamInfo<ScenarioRun>& info)
{
    const ScenarioRun& run = info.param;
    return std::string(TraitsOf(run.scenario).name) + (run.mode == FrameMode::Dispatching ? "_Dispatching" : "_Hostile") +
           (run.mode == FrameMode::Hostile ? "_" + std::to_string(run.seed) : std::string());
}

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
                action = [this] { CloseViewFromTheFrame(); };
            if (injection == Injection::EndPageReads || injection == Injection::UnregisterPage)
                action = [this, action] {
                    pageReadsAtInjection_ = Requests(kPageRead).size();
                    otherReadsAtInjection_ = Requests(kOtherPageRead).size();
                    action();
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
    void ClickInTheView(int id)
    {
        if (HWND button = ViewOpen() ? User().Find(id) : nullptr)
            User().Click(button);
    }
    // The frame's user closes the view's window: the frame tells the view and releases it
    // after the current message.
    void CloseViewFromTheFrame()
    {
        if (!ViewOpen())
            return;
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(Host().Open().back().invokeId).Get(), &closed);
    }
    // The user has closed the view; one refused to go (its Apply failed) the frame closes.
    void ViewClosed()
    {
        DispatchPending();
        CloseViewFromTheFrame();
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen() && Host().Closing() == 0; }));
    }
    // What the user's last action left queued, carried out.
    static void DispatchPending() { PumpUntil([] { return true; }); }
    bool Dispatching() const { return GetParam().mode == FrameMode::Dispatching; }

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
        }
    }

    // Two pages read for some periods; the first ends its reads, then both go.
    void CyclicReadsOnPages()
    {
        OpenPage({{kPageRead, kPagePeriodMs}});
        OpenPage({{kOtherPageRead, kPagePeriodMs}});
        PumpUntil([&] { return State() != 12 || Requests(kOtherPageRead).size() >= 3; });
        if (pageEnded_ && State() == 12) {
            // Two periods of the other page later, the page ended by the injection reads no
            // more: one asked for before the injection may still come.
            const std::size_t other = std::max(otherReadsAtInjection_, Requests(kOtherPageRead).size());
            PumpUntil([&] { return State() != 12 || Requests(kOtherPageRead).size() >= other + 2; });
            if (State() == 12) {
                EXPECT_LE(Requests(kPageRead).size(), pageReadsAtInjection_ + 1);
            }
        }
        InjectionAction(Injection::EndPageReads)();
        for (ComPtr<IUnknown>& page : pages_)
            ReleasePage(page);
    }

    void TableViewApplyAndClose()
    {
        const frame::OpeningReport opened =
            Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0));
        if (Dispatching()) {
            ASSERT_EQ(opened.hr, S_OK);
        }
        const std::u16string typed = ValueText(kPvFilterTime) == u"2.5" ? u"3.5" : u"2.5";
        // The group whose grid shows the filter time.
        bool found = false;
        for (const frame::TreeEntry& entry : frame::TreeOf(ViewControl(kTreeControl))) {
            if (!ViewOpen())
                continue;
            SendMessageW(ViewControl(kTreeControl), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
            DispatchPending();
            if (frame::ShowsParameter(frame::HostedControlLines(ViewControl(kTableGrid)), kPvFilterTimeName,
                                      kPvFilterTimeLabel)) {
                found = frame::TypeIntoGrid(ViewControl(kTableGrid), kPvFilterTimeName, kPvFilterTimeLabel, typed);
                break;
            }
        }
        if (Dispatching()) {
            EXPECT_TRUE(found);
        }
        ClickInTheView(kApplyButton);
        if (Dispatching()) {
            EXPECT_TRUE(PumpUntil([&] { return ValueText(kPvFilterTime) == typed; }));
        }
        ClickInTheView(kOkButton);
        ViewClosed();
    }

    void ParametrizationApplyAndClose()
    {
        const frame::OpeningReport opened =
            Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize));
        if (Dispatching()) {
            ASSERT_EQ(opened.hr, S_OK);
        }
        if (ViewOpen() && frame::SelectPath(ViewControl(kTreeControl), kTargetModePage)) {
            DispatchPending();
            if (HWND mode = ViewOpen() ? User().Find(kTargetModeCombo) : nullptr)
                User().Choose(mode, u"MAN");
        }
        ClickInTheView(kApplyButton);
        if (Dispatching()) {
            EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"16"; }));
        }
        // Back to AUTO, and closed without Apply: the view asks, the user says Yes.
        if (HWND mode = ViewOpen() ? User().Find(kTargetModeCombo) : nullptr)
            User().Choose(mode, u"AUTO");
        const std::size_t asked = Log()->CallsOf("UserDialog").size();
        ClickInTheView(kCloseButton);
        if (Dispatching()) {
            EXPECT_GT(Log()->CallsOf("UserDialog").size(), asked);
            EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"8"; }));
        }
        ViewClosed();
    }

    void IconViewApplyAndClose()
    {
        const frame::OpeningReport opened =
            Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize));
        if (Dispatching()) {
            ASSERT_EQ(opened.hr, S_OK);
        }
        const std::u16string typed = ValueText(kPvFilterTime) == u"4.5" ? u"5.5" : u"4.5";
        // The "Analog Input 1" page, its filter time typed, then another group: the page's
        // edits are stored as the group changes.
        bool found = false;
        const int groups =
            ViewOpen() ? static_cast<int>(SendMessageW(ViewControl(kGroupList), LVM_GETITEMCOUNT, 0, 0)) : 0;
        for (int group = 0; group < groups && !found && ViewOpen(); ++group) {
            frame::SelectListItem(ViewControl(kGroupList), group);
            DispatchPending();
            const int tabs = static_cast<int>(SendMessageW(ViewControl(kPageTabs), TCM_GETITEMCOUNT, 0, 0));
            for (int tab = 0; tab < tabs && !found && ViewOpen(); ++tab)
                if (frame::TabTitle(ViewControl(kPageTabs), tab) == u"Analog Input 1") {
                    frame::FocusTab(ViewControl(kPageTabs), tab);
                    DispatchPending();
                    const HWND grid = ViewOpen() ? User().Find(kInformationGrid) : nullptr;
                    found = grid != nullptr &&
                            frame::TypeIntoGrid(grid, kPvFilterTimeName, kPvFilterTimeLabel, typed);
                    if (found && ViewOpen())
                        frame::SelectListItem(ViewControl(kGroupList), group == 0 ? 1 : 0);
                }
        }
        if (Dispatching()) {
            EXPECT_TRUE(found);
            EXPECT_TRUE(PumpUntil([&] { return ValueText(kPvFilterTime) == typed; }));
        }
        ClickInTheView(kCloseButton);
        ViewClosed();
    }

    std::u16string ValueText(ULONG id)
    {
        ScopedVariant value = Value(id);
        ScopedVariant text;
        if (FAILED(VariantChangeType(text.Receive(), value.ptr(), 0, VT_BSTR)) || text.Get().bstrVal == nullptr)
            return u"";
        return text.Get().bstrVal;
    }
    // The frame saves the DTM, as it does after the DTM's save request: by then a change
    // document has named every parameter whose stored value is not the one of the start.
    void ExpectChangesReportedBySave()
    {
        ComPtr<IPersistStreamInit> persist = configured_->As<IPersistStreamInit>();
        ComPtr<IStream> stream;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()), S_OK);
        persist->Save(stream.Get(), TRUE);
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
        if (!PumpUntil([&] { return State() != 12 || Requests(kWitnessRead, from).size() >= 3; }) || State() != 12)
            return;
        const auto witness = Place(kWitnessRead);
        const auto requests = Channel().Requests();
        bool witnessRead = false;
        for (std::size_t i = from; i < requests.size(); ++i) {
            if (!requests[i].fields || requests[i].fields->element != frame::Dpv1Element::ReadRequest)
                continue;
            const auto place = std::make_pair(requests[i].fields->slot, requests[i].fields->index);
            if (place == witness)
                witnessRead = true;
            else if (witnessRead)
                ADD_FAILURE() << "slot " << int(place.first) << " index " << int(place.second)
                              << " read after its page had gone";
        }
    }

    std::map<ULONG, std::u16string> startValues_;
    std::size_t changesAtStart_ = 0;
    std::size_t pageReadsAtInjection_ = 0;
    std::size_t otherReadsAtInjection_ = 0;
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
    auto frame = std::make_shared<frame::ReentrantFrame>(run.mode, run.seed);
    if (run.mode == FrameMode::Hostile)
        OfferInjections(*frame, traits);
    UseFrame(frame);
    SCOPED_TRACE(run.mode == FrameMode::Hostile ? frame::DescribePoint(frame->Point()) : "dispatching");
    RunScenario(run.scenario);
    CheckInvariants();
    if (run.mode == FrameMode::Dispatching) {
        // The worker tells the frame in order: once a notice asked for now has come, all the
        // scenario made it tell has come too. The notice's own callback is not the scenario's.
        constexpr LONG kCommandChannelFunctionChanged = 19;
        const std::size_t told = Log()->CallsOf("OnChannelFunctionChanged").size();
        Commands()->ExecuteCommand(ScopedVariant(kCommandChannelFunctionChanged), ScopedVariant(u"settled"));
        ASSERT_TRUE(PumpUntil([&] { return Log()->CallsOf("OnChannelFunctionChanged").size() > told; }));
        std::vector<Callback> reached;
        for (unsigned kind = 0; kind < static_cast<unsigned>(Callback::Count); ++kind)
            if (frame->Count(static_cast<Callback>(kind)) > (kind == static_cast<unsigned>(Callback::FunctionEvent) ? 1u : 0u))
                reached.push_back(static_cast<Callback>(kind));
        std::string names;
        for (const Callback kind : reached)
            names += std::string(names.empty() ? "" : ", ") + frame::CallbackName(kind);
        EXPECT_EQ(reached, traits.reached) << "the scenario reaches: " << names;
    }
    // The witness's reads are no part of the scenario: the frame no longer re-enters.
    Frame().reentrancy.reset();
    Channel().SetReentrancy(nullptr);
    ExpectNoReadOutlivesItsPage();
    ExpectChangesReportedBySave();
    if (frame->Reached())
        std::printf("[ point    ] %s: %s\n", traits.name, frame::DescribePoint(frame->Point()).c_str());
}

// The CI set: each scenario's dispatching run, and its hostile runs at the first callback of
// every kind it reaches, with each injection offered in it. K7140_HOSTILE_SEEDS=N instead runs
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
        if (!kHostileCiRuns)
            continue;
        for (const Callback kind : traits.reached)
            for (const Injection injection : OfferedIn(traits))
                runs.push_back({traits.scenario, FrameMode::Hostile, frame::SeedOfPoint({kind, 1, injection})});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DtmLifeUnderAReentrantFrame, ::testing::ValuesIn(Runs()), RunName);

}  // namespace
}  // namespace k7140::test
