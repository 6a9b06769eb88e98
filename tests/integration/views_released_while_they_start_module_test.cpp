// The three views of the built module, online with the simulated transmitter, let go by the
// frame while they start: the user closes the view's window at a moment the frame's loop runs
// inside the view's Init (a send of the DTM to its worker, or a callback of the DTM into the
// frame). Each ends as a view closed after its start does: nothing of it stays registered with
// the DTM, nothing is read for it any more, the function it switched off is on again, the
// Parametrization view's 1104 is FALSE again, and no lock of the data set is held. Views of
// one function open together keep what the function's views need until the last one closes,
// and the parameter document shares the views' one lock of the data set, whose give-back a
// request made while it is on its way waits for.
#include <algorithm>
#include <functional>
#include <string>

#include "dtm/data_set_lock.h"
#include "dtm/function_table.h"
#include "integration/online_module.h"
#include "integration/stand_in_page.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "lib/controls_module.h"
#include "lib/frame_lock_model.h"
#include "lib/frame_project.h"
#include "lib/reentrant_frame.h"
#include "lib/user_interface_host.h"
#include "lib/view_controls.h"
#include "lib/window_render.h"
#include "platform/ui/window.h"

namespace k7140::test {
namespace {

using frame::Callback;
using frame::FrameMode;
using frame::Injection;

constexpr LONG kOnlineParameterize = 149;
constexpr LONG kOfflineParameterize = 150;
constexpr ULONG kOnlineParamIsOpen = 1104;
// The witness page's read, at the DTM's tick.
constexpr ULONG kWitnessRead = 318;
constexpr ULONG kTickMs = 100;

enum class View { Parametrization, IconView, TableView };

const char* ViewName(View view)
{
    switch (view) {
    case View::Parametrization:
        return "Parametrization";
    case View::IconView:
        return "IconView";
    case View::TableView:
        return "TableView";
    }
    return "?";
}

class ViewsReleasedWhileTheyStart : public OnlineModule {
protected:
    void SetUp() override
    {
        StartOnline(u"planningEngineer", {}, true);
        ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
        Frame().project = std::make_shared<frame::FrameProject>();
        Frame().userInterfaces = std::make_shared<frame::UserInterfaceHost>();
    }
    void TearDown() override
    {
        StopFrame();
        ReleasePage(witness_);
        OnlineModule::TearDown();
    }

    frame::UserInterfaceHost& Host() { return *Frame().userInterfaces; }
    frame::OpeningReport Open(View view)
    {
        switch (view) {
        case View::Parametrization:
            return Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize));
        case View::IconView:
            return Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize));
        case View::TableView:
            return Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView",
                                    frame::UserInterfaceHost::FunctionCall(0));
        }
        return {};
    }
    // A frame that watches its sends to the worker as well as the DTM's callbacks, those of its
    // own work only.
    std::shared_ptr<frame::ReentrantFrame> UseFrame(FrameMode mode, std::uint32_t seed = 0)
    {
        StopFrame();
        frame_ = std::make_shared<frame::ReentrantFrame>(mode, seed);
        frame_->WatchSends();
        frame_->LeaveServedCallsOut();
        Frame().reentrancy = frame_;
        Channel().SetReentrancy(frame_);
        return frame_;
    }
    void StopFrame()
    {
        Frame().reentrancy.reset();
        Channel().SetReentrancy(nullptr);
        if (frame_)
            frame_->StopWatchingSends();
        frame_.reset();
    }
    // The user closes the open view's window (the one starting, too); false when none is open.
    bool CloseView()
    {
        if (Host().Open().empty())
            return false;
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(Host().Open().back().invokeId).Get(), &closed);
        return true;
    }
    // The view gone, and the worker through with all it was asked meanwhile (an online upload
    // the view asked for before it was let go reads its list once): the worker tells the frame
    // in order, so a notice asked for now comes after all that.
    bool Settled()
    {
        if (!PumpUntil([&] { return Host().Open().empty() && Host().Closing() == 0; }))
            return false;
        constexpr LONG kCommandChannelFunctionChanged = 19;
        const std::size_t told = Log()->CallsOf("OnChannelFunctionChanged").size();
        ComPtr<IServiceCommand> commands = configured_->As<IServiceCommand>();
        return SUCCEEDED(commands->ExecuteCommand(ScopedVariant(kCommandChannelFunctionChanged),
                                                  ScopedVariant(u"settled"))) &&
               PumpUntil([&] { return Log()->CallsOf("OnChannelFunctionChanged").size() > told; }) &&
               PumpUntil([&] { return Channel().PendingInvokeIds() == 0; });
    }

    // The kinds of send and callback a view's start reaches. Only the frame thread's own work
    // counts: what it does while it serves the worker's calls (a notice or an online upload let
    // through during a wait) comes at no fixed place.
    std::vector<Callback> KindsOfStart(View view)
    {
        auto dispatching = UseFrame(FrameMode::Dispatching);
        const frame::OpeningReport opened = Open(view);
        EXPECT_EQ(opened.hr, S_OK);
        std::vector<Callback> kinds;
        for (unsigned kind = 0; kind < static_cast<unsigned>(Callback::Count); ++kind)
            if (dispatching->Count(static_cast<Callback>(kind)) > 0)
                kinds.push_back(static_cast<Callback>(kind));
        StopFrame();
        CloseView();
        EXPECT_TRUE(Settled());
        return kinds;
    }

    std::size_t RegisteredUserInterfaces()
    {
        std::size_t count = 0;
        for (LONG index = 0;; ++index) {
            ScopedBstr id, call;
            LONG function = 0, flags = 0;
            ComPtr<IUnknown> registered;
            if (self_->GetRegisteredUserInterface(index, id.Receive(), call.Receive(), &function,
                                                  registered.GetAddressOf(), &flags) != S_OK)
                return count;
            ++count;
        }
    }
    bool FunctionEnabled(LONG functionId)
    {
        for (const FunctionEntry& entry : self_->FunctionTable())
            if (entry.functionId == functionId)
                return (entry.statusFlags & kFunctionEnabled) != 0;
        return false;
    }
    // What a view let go leaves: nothing registered or counted, no read subscribed, its
    // function on, 1104 FALSE, no lock.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(RegisteredUserInterfaces(), 0u);
        EXPECT_EQ(self_->OpenFunctionCount(), 0);
        EXPECT_TRUE(FunctionEnabled(kOnlineParameterize));
        EXPECT_TRUE(FunctionEnabled(kOfflineParameterize));
        ScopedVariant open = Value(kOnlineParamIsOpen);
        EXPECT_TRUE(open.type() == VT_BOOL && open.Get().boolVal == VARIANT_FALSE);
        EXPECT_FALSE(DataSetLockHeld(self_->State()));
        EXPECT_EQ(Log()->LocksHeld(), 0);
        // The pages' reads run at periods up to 2000 ms: the DTM's table tells of every one.
        EXPECT_TRUE(self_->State().subscriptions.empty()) << self_->State().subscriptions.size() << " left";
    }
    // Nothing is read any more for the views let go: a witness page reads three times and
    // nothing else is read meanwhile.
    void ExpectNothingReadButTheWitness()
    {
        const std::size_t from = Channel().Requests().size();
        ASSERT_EQ(OpenReadingPage(dtm_.Get(), u"7D3C2B1A-0F9E-4D8C-B7A6-958473625140", {{kWitnessRead, kTickMs}},
                                  &witness_),
                  S_OK);
        ASSERT_TRUE(PumpUntil([&] { return Requests(kWitnessRead, from).size() >= 3; }));
        for (const auto& [slot, index] : ReadsAfterTheWitness(kWitnessRead, from))
            ADD_FAILURE() << "slot " << int(slot) << " index " << int(index) << " read for a view let go";
        ReleasePage(witness_);
    }

    // The view let go at each point of its start, each ordinal of each kind until the start no
    // longer reaches it (how many sends a start makes can differ by one between runs, as the
    // worker's notices come); each ends as a closed view, and so does the start that ran through.
    void ReleasedAtEachPoint(View view)
    {
        const std::vector<Callback> kinds = KindsOfStart(view);
        ASSERT_FALSE(kinds.empty());
        for (const Callback kind : kinds) {
            for (unsigned ordinal = 1;; ++ordinal) {
                const frame::InjectionPoint point{kind, ordinal, Injection::CloseView};
                SCOPED_TRACE(std::string(ViewName(view)) + ", " + frame::DescribePoint(point));
                auto hostile = UseFrame(FrameMode::Hostile, frame::SeedOfPoint(point));
                hostile->Offer(Injection::CloseView, [this] { return CloseView(); });
                const frame::OpeningReport opened = Open(view);
                StopFrame();
                const bool reached = hostile->Reached();
                if (reached) {
                    ASSERT_TRUE(hostile->Injected()) << "no view to close";
                    EXPECT_NE(opened.hr, S_OK) << "the view's Init answered as started";
                } else {
                    ASSERT_GT(ordinal, 1u) << "the start reached no such point";
                    EXPECT_EQ(opened.hr, S_OK);
                    CloseView();
                }
                ASSERT_TRUE(Settled());
                ExpectNothingLeft();
                if (HasFailure() || !reached)
                    break;  // what one point left would fail the next
            }
            if (HasFailure())
                return;
        }
        ExpectNothingReadButTheWitness();
    }

    std::shared_ptr<frame::ReentrantFrame> frame_;
    ComPtr<IUnknown> witness_;
};

// The Parametrization view asks for the online upload as the last step of its start, and its
// release asks the DTM to stop it: a stop that comes before the worker begins the upload
// (the view let go while its request is on the way) ends it before its first read, and so
// it does each upload asked before it, also one a later view asked after a stop.
TEST_F(ViewsReleasedWhileTheyStart, AnOnlineUploadStoppedBeforeItBeginsReadsNothing)
{
    auto dtm = configured_->As<IQuortex_6620_Revision_2>();
    auto commands = configured_->As<IServiceCommand>();
    const std::size_t from = Channel().Requests().size();
    const std::size_t reports = Log()->CallsOf("OnProgress").size();
    for (int view = 0; view < 2; ++view) {
        ASSERT_EQ(commands->ExecuteCommand(ScopedVariant(LONG{25}), ScopedVariant()), S_OK);
        ASSERT_EQ(dtm->StopOnlineParamUpload(), S_OK);
    }
    ASSERT_TRUE(Settled());
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 0u);
    const auto progress = Log()->CallsOf("OnProgress");
    ASSERT_EQ(progress.size(), reports + 2);  // each display closed
    EXPECT_TRUE(progress.back().text.empty());
    // The stop ended with that upload: the next reads its list.
    ASSERT_EQ(commands->ExecuteCommand(ScopedVariant(LONG{25}), ScopedVariant()), S_OK);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 60u);
}

// Views of one function kept open together, and the IconView beside the Parametrization view.
class ViewsOfAFunction : public ViewsReleasedWhileTheyStart {
protected:
    std::size_t UploadReports()
    {
        std::size_t reports = 0;
        for (const frame::RecordedCall& call : Log()->CallsOf("OnProgress"))
            reports += call.text == u"Upload" ? 1 : 0;
        return reports;
    }
    // What the open views need of the DTM: each function off while a view of it is open (149
    // online), 1104 TRUE while a Parametrization view is.
    void ExpectStateOf(const std::vector<View>& open)
    {
        const bool icon = std::find(open.begin(), open.end(), View::IconView) != open.end();
        const bool parametrization = std::find(open.begin(), open.end(), View::Parametrization) != open.end();
        EXPECT_EQ(FunctionEnabled(kOfflineParameterize), !icon);
        EXPECT_EQ(FunctionEnabled(kOnlineParameterize), !parametrization);
        ScopedVariant isOpen = Value(kOnlineParamIsOpen);
        ASSERT_EQ(isOpen.type(), VT_BOOL);
        EXPECT_EQ(isOpen.Get().boolVal != VARIANT_FALSE, parametrization);
    }
    // The user closes the view opened as invokeId, and the frame's loop carries the close out.
    void CloseNow(const std::u16string& invokeId)
    {
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(invokeId).Get(), &closed);
        EXPECT_EQ(closed, VARIANT_TRUE);
        frame::DispatchPendingMessages();
    }
};

// Two views open while an online upload runs (opened at its first and second report), closed
// at its fifth report and at its twelfth or, when the upload has ended by then, after it: the
// function, 1104 and the upload follow the last view of each function. The second view of a
// function starts, and the online upload it asks for is the one running.
TEST_F(ViewsOfAFunction, TheLastViewOfAFunctionEndsWhatItsViewsNeed)
{
    struct Case {
        const char* name;
        View first;
        View second;
        bool secondClosesFirst;
    };
    const Case cases[] = {
        {"two Parametrization views, the first closed first", View::Parametrization, View::Parametrization, false},
        {"two Parametrization views, the second closed first", View::Parametrization, View::Parametrization, true},
        {"two IconViews, the first closed first", View::IconView, View::IconView, false},
        {"two IconViews, the second closed first", View::IconView, View::IconView, true},
        {"a Parametrization view and an IconView, the IconView closed first", View::Parametrization, View::IconView, true},
        {"a Parametrization view and an IconView, the Parametrization view closed first", View::Parametrization,
         View::IconView, false},
    };
    auto commands = configured_->As<IServiceCommand>();
    auto dtm = configured_->As<IQuortex_6620_Revision_2>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<View> views = {c.first, c.second};
        std::vector<std::u16string> ids(2);
        const std::size_t firstClosing = c.secondClosesFirst ? 1 : 0;
        std::vector<View> open;
        const auto closeView = [&](std::size_t index) {
            CloseNow(ids[index]);
            open.erase(std::find(open.begin(), open.end(), views[index]));
            ExpectStateOf(open);
        };
        const std::size_t base = UploadReports();
        bool lastClosed = false;
        auto dispatching = std::make_shared<frame::ReentrantFrame>(FrameMode::Dispatching);
        dispatching->atCallback = [&](Callback kind, unsigned) {
            if (kind != Callback::Progress || Log()->Calls().back().text != u"Upload")
                return;
            const std::size_t report = UploadReports() - base;
            if (report == 1 || report == 2) {
                const frame::OpeningReport opened = Open(views[report - 1]);
                ASSERT_EQ(opened.hr, S_OK);
                ids[report - 1] = opened.invokeId;
                open.push_back(views[report - 1]);
                ExpectStateOf(open);
                EXPECT_EQ(self_->State().onlineUploadsAsked, 0u);  // the running upload serves the view
            } else if (report == 5) {
                closeView(firstClosing);
            } else if (report == 12) {
                lastClosed = true;
                closeView(1 - firstClosing);
                // Nothing of the IconViews' reads the upload: the test ends it here.
                if (std::find(views.begin(), views.end(), View::Parametrization) == views.end())
                    dtm->StopOnlineParamUpload();
            }
        };
        frame_ = dispatching;
        Frame().reentrancy = dispatching;
        ASSERT_EQ(commands->ExecuteCommand(ScopedVariant(LONG{25}), ScopedVariant()), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return UploadReports() > base && Log()->CallsOf("OnProgress").back().text.empty(); }));
        StopFrame();
        if (!lastClosed)
            closeView(1 - firstClosing);
        // The upload ends at the close of the last Parametrization view: at the fifth report when
        // the IconView outlives it, else at the twelfth (where the test ends it for two IconViews).
        const bool iconViewOutlives = views[0] == View::Parametrization && views[1 - firstClosing] == View::IconView;
        const std::size_t expected = iconViewOutlives ? 5 : 12;
        EXPECT_EQ(UploadReports() - base, expected);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(UploadReports() - base, expected);  // no upload asked by a view was left to run
        ExpectNothingLeft();
        if (HasFailure())
            return;
    }
}

// A second Parametrization view let go while it starts, before it switched "Online
// Parameterize" off: its end leaves the function, 1104 and the upload to the open one.
TEST_F(ViewsOfAFunction, ASecondViewLetGoBeforeItSwitchedTheFunctionOffLeavesItToTheOpenOne)
{
    const frame::OpeningReport first = Open(View::Parametrization);
    ASSERT_EQ(first.hr, S_OK);
    bool released = false;
    auto dispatching = UseFrame(FrameMode::Dispatching);
    dispatching->atCallback = [&](Callback, unsigned) {
        ULONG views = 0;
        self_->CountFunctionViews(kOnlineParameterize, 0, &views);
        if (released || Host().Open().size() < 2 || views != 1)
            return;
        released = true;
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(Host().Open().back().invokeId).Get(), &closed);
    };
    const frame::OpeningReport second = Open(View::Parametrization);
    StopFrame();
    ASSERT_TRUE(released);
    EXPECT_NE(second.hr, S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Host().Open().size() == 1 && Host().Closing() == 0; }));
    ExpectStateOf({View::Parametrization});
    EXPECT_FALSE(self_->State().onlineUploadStopRequested);
    EXPECT_EQ(self_->State().onlineUploadsStopped, 0u);
    CloseView();
    ASSERT_TRUE(Settled());
    ExpectNothingLeft();
}

// The parameter document's lock of the data set beside a view's: both through the DTM's one
// request, one Lock and one Unlock at the frame, the lock back once its last holder lets go.
class DataSetLockOfDocumentsAndViews : public ViewsReleasedWhileTheyStart {
protected:
    // The frame's parameter document with the tag changed to tag.
    std::u16string DocumentWithTag(const std::u16string& tag)
    {
        std::u16string document;
        EXPECT_EQ(configured_->GetParameters(&document), S_OK);
        const std::u16string held = u"fdt:tag=\"" + Tag() + u"\"";
        const std::size_t at = document.find(held);
        EXPECT_NE(at, std::u16string::npos);
        if (at != std::u16string::npos)
            document.replace(at, held.size(), u"fdt:tag=\"" + tag + u"\"");
        return document;
    }
    std::u16string Tag()
    {
        ScopedVariant tag = Value(1);
        return tag.type() == VT_BSTR ? std::u16string(tag.Get().bstrVal, SysStringLen(tag.Get().bstrVal)) : u"";
    }
    std::size_t Locks() { return Log()->CallsOf("LockDataSet").size(); }
    std::size_t Unlocks() { return Log()->CallsOf("UnlockDataSet").size(); }
};

// An IconView opened and closed before the parameter document, while it asks for the lock
// (inside the frame's LockDataSet), while it holds it (as it tells a page of the stored tag), or
// after it: the frame grants one lock and has it back once, when the last holder lets go. A
// view closed while the document asks for or holds the lock leaves the lock with it.
TEST_F(DataSetLockOfDocumentsAndViews, TheDocumentAndAViewShareOneLock)
{
    enum class When { Before, WhileAsking, WhileHolding, After };
    const struct {
        const char* name;
        When open;
        When close;
    } cases[] = {
        {"a view open before, closed after", When::Before, When::After},
        {"a view open before, closed while the document holds the lock", When::Before, When::WhileHolding},
        {"a view opened while the document asks, closed after", When::WhileAsking, When::After},
        {"a view opened and closed while the document asks", When::WhileAsking, When::WhileAsking},
        {"a view opened while the document holds the lock, closed after", When::WhileHolding, When::After},
        {"a view opened and closed while the document holds the lock", When::WhileHolding, When::WhileHolding},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string tag = u"TT " + std::u16string(1, static_cast<char16_t>(u'A' + round++));
        const std::u16string document = DocumentWithTag(tag);
        const std::size_t locks = Locks(), unlocks = Unlocks();
        std::u16string view;
        const auto step = [&](When when) {
            if (c.open == when && view.empty()) {
                const frame::OpeningReport opened = Open(View::IconView);
                EXPECT_EQ(opened.hr, S_OK);
                view = opened.invokeId;
            }
            if (c.close == when && !view.empty() && !Host().Open().empty()) {
                VARIANT_BOOL closed = VARIANT_FALSE;
                Host().Close(ScopedBstr(view).Get(), &closed);
                frame::DispatchPendingMessages();
                if (when != When::After) {
                    EXPECT_EQ(Unlocks(), unlocks) << "the document's lock went back under it";
                }
            }
        };
        step(When::Before);
        EXPECT_EQ(Locks(), locks + (c.open == When::Before ? 1 : 0));
        // A page hears the stored tag while the document holds the lock.
        frame::StandInSettings settings;
        bool held = false;
        settings.duringNotification = [&](ULONG) {
            if (!held && self_->State().documentLocks > 0) {
                held = true;
                step(When::WhileHolding);
            }
        };
        ComPtr<IUnknown> page;
        ASSERT_EQ(OpenPage(dtm_.Get(), u"5A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9", settings, &page), S_OK);
        auto dispatching = UseFrame(FrameMode::Dispatching);
        dispatching->atCallback = [&](Callback kind, unsigned) {
            if (kind == Callback::Lock && self_->State().dataSetLock == DataSetLock::Asking)
                step(When::WhileAsking);
        };
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(configured_->SetParameters(document, &result), S_OK);
        StopFrame();
        ReleasePage(page);
        EXPECT_EQ(result, VARIANT_TRUE);
        EXPECT_EQ(Tag(), tag);
        EXPECT_TRUE(held);
        EXPECT_EQ(Locks(), locks + 1);
        EXPECT_EQ(Unlocks(), unlocks + (c.close == When::After ? 0 : 1));
        EXPECT_EQ(DataSetLockHeld(self_->State()), c.close == When::After);
        step(When::After);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(Locks(), locks + 1);
        EXPECT_EQ(Unlocks(), unlocks + 1);
        ExpectNothingLeft();
        if (HasFailure())
            return;
    }
}

// The DTM's one request for the lock on its way answers the holder that asks meanwhile. A
// SetParameters while a view's LockDataSet is on its way asks for no second lock: it answers as
// for a refused lock, stores nothing and reports its failure. A view that asks while the
// document's request is on its way has the frame's answer for its own: refused, the view is
// told that it may not edit.
TEST_F(DataSetLockOfDocumentsAndViews, WhileTheLockIsAskedForTheAnswerOnItsWayIsTheOtherHoldersToo)
{
    const std::u16string tag = Tag();
    auto dispatching = UseFrame(FrameMode::Dispatching);
    bool tried = false;
    dispatching->atCallback = [&](Callback kind, unsigned) {
        if (tried || kind != Callback::Lock || self_->State().dataSetLock != DataSetLock::Asking)
            return;
        tried = true;
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(configured_->SetParameters(DocumentWithTag(u"TT Z"), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ(Tag(), tag);
        EXPECT_EQ(Locks(), 1u);
    };
    EXPECT_EQ(Open(View::IconView).hr, S_OK);
    StopFrame();
    ASSERT_TRUE(tried);
    EXPECT_EQ(Locks(), 1u);
    EXPECT_TRUE(DataSetLockHeld(self_->State()));
    ASSERT_TRUE(WorkerToldAll());
    const auto messages = Log()->CallsOf("OnErrorMessage");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().text.find(u"An error occurred during IDtmParameter::SetParameters"), std::u16string::npos);
    CloseView();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Unlocks(), 1u);
    ExpectNothingLeft();

    const std::u16string document = DocumentWithTag(u"TT Y");
    ComPtr<IUnknown> page;
    ASSERT_EQ(OpenPage(dtm_.Get(), u"6B2C3D4E-5F60-4172-93A4-B5C6D7E8F901", {}, &page), S_OK);
    ComPtr<IDtmActiveXControl> control;
    ASSERT_EQ(page.As(&control), S_OK);
    const auto& heard = static_cast<frame::StandInUserInterface*>(control.Get())->Heard();
    Frame().lock = {S_OK, false};
    dispatching = UseFrame(FrameMode::Dispatching);
    std::size_t heardBefore = 0;
    dispatching->atCallback = [&](Callback kind, unsigned) {
        if (kind != Callback::Lock || self_->State().dataSetLock != DataSetLock::Asking || !Host().Open().empty())
            return;
        EXPECT_EQ(Open(View::IconView).hr, S_OK);
        heardBefore = heard.size();
    };
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(configured_->SetParameters(document, &result), S_OK);
    StopFrame();
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(Tag(), tag);
    ASSERT_EQ(Host().Open().size(), 1u);
    EXPECT_EQ(Locks(), 2u);
    EXPECT_FALSE(DataSetLockHeld(self_->State()));
    const bool toldNotEditable = std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(heardBefore), heard.end(),
                                             [](const frame::HeardCall& call) {
                                                 return call.method == "HostNotify" && call.code == 9994 &&
                                                        call.text == u"0";
                                             });
    EXPECT_TRUE(toldNotEditable);
    ReleasePage(page);
    CloseView();
    ASSERT_TRUE(Settled());
    ExpectNothingLeft();
}

// A view the frame refused the lock is told that it may edit once the DTM holds the lock: the
// lock the parameter document is granted then stays with the open view, which counts for it,
// and goes back at the view's close.
TEST_F(DataSetLockOfDocumentsAndViews, AViewRefusedTheLockMayEditOnceTheDocumentIsGrantedIt)
{
    Frame().lock = {S_OK, false};
    ASSERT_EQ(Open(View::IconView).hr, S_OK);
    EXPECT_FALSE(DataSetLockHeld(self_->State()));
    Frame().lock = {S_OK, true};
    ComPtr<IUnknown> page;
    ASSERT_EQ(OpenPage(dtm_.Get(), u"7C3D4E5F-6071-4283-A4B5-C6D7E8F90A1B", {}, &page), S_OK);
    ComPtr<IDtmActiveXControl> control;
    ASSERT_EQ(page.As(&control), S_OK);
    const auto& heard = static_cast<frame::StandInUserInterface*>(control.Get())->Heard();
    const std::size_t heardBefore = heard.size();

    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(configured_->SetParameters(DocumentWithTag(u"TT R"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Tag(), u"TT R");
    EXPECT_EQ(Locks(), 2u);
    EXPECT_EQ(Unlocks(), 0u);
    EXPECT_TRUE(DataSetLockHeld(self_->State()));
    const bool toldEditable = std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(heardBefore), heard.end(),
                                          [](const frame::HeardCall& call) {
                                              return call.method == "HostNotify" && call.code == 9994 &&
                                                     call.text != u"0";
                                          });
    EXPECT_TRUE(toldEditable) << "the DTM holds the lock for a view told that it may not edit";
    ReleasePage(page);
    CloseView();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Unlocks(), 1u);
    ExpectNothingLeft();
}

// A LockDataSet that fails answers the holder that asked meanwhile too, as a refusal does: an
// IconView that asked while the document's request, or another view's, was on its way is told
// that it may not edit, and no lock is held.
TEST_F(DataSetLockOfDocumentsAndViews, AFailedLockRequestLeavesNoViewThatSharedItEditing)
{
    const struct {
        const char* name;
        bool byDocument;
    } cases[] = {
        {"the document's request fails", true},
        {"a view's request fails", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IUnknown> page;
        ASSERT_EQ(OpenPage(dtm_.Get(), u"8D4E5F60-7182-4394-B5C6-D7E8F90A1B2C", {}, &page), S_OK);
        ComPtr<IDtmActiveXControl> control;
        ASSERT_EQ(page.As(&control), S_OK);
        const auto& heard = static_cast<frame::StandInUserInterface*>(control.Get())->Heard();
        Frame().lock = {E_FAIL, false};
        std::u16string shared;
        auto dispatching = UseFrame(FrameMode::Dispatching);
        dispatching->atCallback = [&](Callback kind, unsigned) {
            if (kind != Callback::Lock || self_->State().dataSetLock != DataSetLock::Asking || !shared.empty())
                return;
            const frame::OpeningReport opened = Open(View::IconView);
            EXPECT_EQ(opened.hr, S_OK);
            shared = opened.invokeId;
        };
        if (c.byDocument) {
            VARIANT_BOOL result = VARIANT_TRUE;
            EXPECT_EQ(configured_->SetParameters(DocumentWithTag(u"TT F"), &result), E_FAIL);
            EXPECT_EQ(result, VARIANT_FALSE);
        } else {
            EXPECT_NE(Open(View::IconView).hr, S_OK);
        }
        StopFrame();
        Frame().lock = {};
        ASSERT_FALSE(shared.empty());
        EXPECT_EQ(Host().Open().size(), 1u);
        EXPECT_FALSE(DataSetLockHeld(self_->State()));
        const bool toldNotEditable = std::any_of(heard.begin(), heard.end(), [](const frame::HeardCall& call) {
            return call.method == "HostNotify" && call.code == 9994 && call.text == u"0";
        });
        EXPECT_TRUE(toldNotEditable) << "a view edits without the lock";
        ReleasePage(page);
        CloseView();
        ASSERT_TRUE(Settled());
        ExpectNothingLeft();
        if (HasFailure())
            return;
    }
}

// Whether any grid of a view's window marks a line editable: the view may edit its rows.
bool GridMarksALineEditable(HWND window)
{
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (frame::HostedControlLines(child).find("[editable]") != std::string::npos || GridMarksALineEditable(child))
            return true;
    return false;
}

// Inside the DTM's UnlockDataSet the frame's loop runs while the frame still holds the lock for
// the DTM. A view opened there asks for the lock once the give-back has returned, and edits
// when the frame grants it; a SetParameters made there stores nothing and answers as for a
// refused lock. With a frame that refuses a LockDataSet of the DTM that holds its lock, and one
// that grants it, the frame's lock and the DTM's belief agree after every step, and no call
// comes that a DTM keeping its lock right never makes.
TEST_F(DataSetLockOfDocumentsAndViews, WhatComesWhileTheLockIsGivenBackWaitsForTheGiveBack)
{
    const struct {
        const char* name;
        frame::HeldLockRequest frame;
        bool openView;
        bool storeDocument;
    } cases[] = {
        {"a view opened, the frame refusing its holder", frame::HeldLockRequest::Refuse, true, false},
        {"a view opened, the frame granting its holder", frame::HeldLockRequest::Grant, true, false},
        {"a SetParameters, the frame refusing its holder", frame::HeldLockRequest::Refuse, false, true},
        {"a SetParameters, the frame granting its holder", frame::HeldLockRequest::Grant, false, true},
        {"both, the frame granting its holder", frame::HeldLockRequest::Grant, true, true},
    };
    const std::u16string tag = Tag();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = std::make_shared<frame::FrameLockModel>(c.frame);
        Frame().lockModel = model;
        const auto agree = [&](const char* when, bool held) {
            SCOPED_TRACE(when);
            for (const std::string& fault : model->TakeFaults())
                ADD_FAILURE() << fault;
            EXPECT_EQ(model->Holder(configured_->Tag()) == frame::LockHolder::Dtm, held);
            EXPECT_EQ(DataSetLockHeld(self_->State()), held);
        };
        const frame::OpeningReport table = Open(View::TableView);
        ASSERT_EQ(table.hr, S_OK);
        agree("the TableView open", true);

        std::u16string opened;
        HRESULT storedHr = E_FAIL;
        VARIANT_BOOL stored = VARIANT_TRUE;
        model->duringCall = [&](frame::LockCall call) {
            if (call != frame::LockCall::Unlock || !opened.empty() || storedHr != E_FAIL)
                return;
            if (c.openView) {
                const frame::OpeningReport icon = Open(View::IconView);
                EXPECT_EQ(icon.hr, S_OK);
                opened = icon.invokeId;
            }
            if (c.storeDocument)
                storedHr = configured_->SetParameters(DocumentWithTag(u"TT G"), &stored);
        };
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(table.invokeId).Get(), &closed);
        frame::DispatchPendingMessages();
        ASSERT_TRUE(PumpUntil([&] { return Host().Closing() == 0; }));
        model->duringCall = nullptr;
        agree("the TableView closed", c.openView);
        EXPECT_EQ(Locks(), c.openView ? 2u : 1u);
        EXPECT_EQ(Unlocks(), 1u);
        if (c.storeDocument) {
            EXPECT_EQ(storedHr, S_OK);
            EXPECT_EQ(stored, VARIANT_FALSE);
            EXPECT_EQ(Tag(), tag);
        }
        if (c.openView) {
            ASSERT_EQ(Host().Open().size(), 1u);
            EXPECT_TRUE(GridMarksALineEditable(frame::WindowOf(Host().Open().front().control.Get())))
                << "the view opened during the give-back does not edit under the lock it was granted";
            CloseView();
        }
        ASSERT_TRUE(Settled());
        agree("every view closed", false);
        EXPECT_EQ(Unlocks(), c.openView ? 2u : 1u);
        Frame().lockModel.reset();
        ExpectNothingLeft();
        Log()->Clear();
        if (HasFailure())
            return;
    }
}

TEST_F(ViewsReleasedWhileTheyStart, TheParametrizationViewEndsAsAClosedOne) { ReleasedAtEachPoint(View::Parametrization); }

TEST_F(ViewsReleasedWhileTheyStart, TheIconViewEndsAsAClosedOne) { ReleasedAtEachPoint(View::IconView); }

TEST_F(ViewsReleasedWhileTheyStart, TheTableViewEndsAsAClosedOne) { ReleasedAtEachPoint(View::TableView); }

}  // namespace
}  // namespace k7140::test
