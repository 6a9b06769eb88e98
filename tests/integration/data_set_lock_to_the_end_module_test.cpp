// The frame's lock of the data set kept right to the end of each call to the frame: the built
// module's DTM, configured, with its views hosted by the stand-in frame, whose lock is kept by
// the frame's lock model. The frame's loop runs inside the DTM's LockDataSet and UnlockDataSet,
// and what it does there is not taken for settled by a decision the DTM made before the call:
// an unlock heard while a request is on its way makes the DTM ask once more, a release gives
// back the lock its closed views leave (a grant that comes after it, too), and a view takes
// input only while the DTM holds the lock, not while it asks for it or gives it back.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dtm/data_set_lock.h"
#include "dtm/quortex_6620_revision_2.h"
#include "integration/controls_taking_input.h"
#include "integration/stand_in_page.h"
#include "interfaces/IDtm.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IServiceCommand.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/frame_lock_model.h"
#include "lib/frame_project.h"
#include "lib/frame_session.h"
#include "lib/reentrant_frame.h"
#include "lib/user_interface_host.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

constexpr LONG kOfflineParameterize = 150;
constexpr LONG kStateReleased = 3;
constexpr LONG kServiceLockDataSet = 4;
constexpr ULONG kTagId = 1;

class DataSetLockToTheEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session_.RegisterModule(), S_OK);
        ASSERT_EQ(frame::RegisterOutsideControls(), S_OK);
    }
    void TearDown() override
    {
        if (standIn_ != nullptr)
            ReleasePage(standIn_);
        dtm_.reset();
    }

    // A configured DTM of the module's own class (so that its lock can be read), its views
    // hosted by the frame unless hosted is false: the frame then answers a close request TRUE
    // and lets the view go only when the test does.
    void Start(frame::LockDecision decision = frame::LockDecision::AfterLoop, bool hosted = true)
    {
        model_ = std::make_shared<frame::FrameLockModel>(frame::HeldLockRequest::Refuse, decision);
        frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
        settings.dialogButton = u"buttonYes";  // PrepareToRelease closes the open views
        settings.project = std::make_shared<frame::FrameProject>();
        if (hosted)
            settings.userInterfaces = std::make_shared<frame::UserInterfaceHost>();
        settings.lockModel = model_;
        ComObject<Quortex_6620_Revision_2>* object = nullptr;
        ASSERT_EQ(ComObject<Quortex_6620_Revision_2>::CreateInstance(&object), S_OK);
        ComPtr<IUnknown> dtm;
        dtm.Attach(static_cast<IDtm*>(object));
        self_ = object;
        dtm_ = std::make_unique<frame::ConfiguredDtm>(dtm, u"TT L1", u"planningEngineer", settings);
        ASSERT_EQ(dtm_->Configured(), S_OK);
    }

    const DtmMembers& M() const { return self_->State(); }
    frame::UserInterfaceHost& Host() { return *dtm_->Settings().userInterfaces; }
    frame::LockHolder Holder() const { return model_->Holder(dtm_->Tag()); }
    std::size_t Calls(const char* method) const { return dtm_->Log()->CallsOf(method).size(); }
    // Where the first and the last call of method come in the log; npos when none came.
    std::size_t FirstAt(const char* method) const
    {
        const std::vector<frame::RecordedCall> calls = dtm_->Log()->Calls();
        for (std::size_t at = 0; at < calls.size(); ++at)
            if (calls[at].method == method)
                return at;
        return std::string::npos;
    }
    std::size_t LastAt(const char* method) const
    {
        const std::vector<frame::RecordedCall> calls = dtm_->Log()->Calls();
        for (std::size_t at = calls.size(); at > 0; --at)
            if (calls[at - 1].method == method)
                return at - 1;
        return std::string::npos;
    }
    void ExpectNoFaultAtTheFrame()
    {
        for (const std::string& fault : model_->TakeFaults())
            ADD_FAILURE() << fault;
    }

    frame::OpeningReport OpenIconView()
    {
        return Host().Open(dtm_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize));
    }
    frame::OpeningReport OpenTableView()
    {
        return Host().OpenClass(dtm_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0));
    }
    void Close(const std::u16string& invokeId)
    {
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(invokeId).Get(), &closed);
        frame::DispatchPendingMessages();
        EXPECT_TRUE(PumpUntil([&] { return Host().Closing() == 0; }));
    }
    std::vector<std::string> InputOfOpenViews()
    {
        std::vector<std::string> taking;
        for (const frame::HostedUserInterface& view : Host().Open()) {
            const std::vector<std::string> controls = ControlsTakingInput(view.control.Get());
            taking.insert(taking.end(), controls.begin(), controls.end());
        }
        return taking;
    }

    // A view of the frame's own, registered with the DTM as a view and counted for the lock; it
    // asks for the lock as the module's views do.
    void RegisterStandInView()
    {
        ASSERT_EQ(frame::StandInUserInterface::Create({}, standIn_.GetAddressOf()), S_OK);
        ComPtr<IDtmActiveXControl> control;
        ASSERT_EQ(standIn_.As(&control), S_OK);
        VARIANT_BOOL started = VARIANT_FALSE;
        ASSERT_EQ(control->Init(ScopedBstr(u"{stand-in view}").Get(),
                                ScopedBstr(frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).Get(),
                                dtm_->As<IDtm>().Get(), &started),
                  S_OK);
        ASSERT_EQ(M().dataSetLock, DataSetLock::Free);
    }
    HRESULT AskForTheLock()
    {
        return dtm_->As<IServiceCommand>()->ExecuteCommand(ScopedVariant(kServiceLockDataSet), ScopedVariant());
    }

    HRESULT Release(VARIANT_BOOL* released) { return dtm_->As<IDtm>()->PrepareToRelease(released); }

    // The frame's parameter document with the tag changed to tag.
    std::u16string DocumentWithTag(const std::u16string& tag)
    {
        std::u16string document;
        EXPECT_EQ(dtm_->GetParameters(&document), S_OK);
        const std::u16string held = u"fdt:tag=\"" + Tag() + u"\"";
        const std::size_t at = document.find(held);
        EXPECT_NE(at, std::u16string::npos);
        if (at != std::u16string::npos)
            document.replace(at, held.size(), u"fdt:tag=\"" + tag + u"\"");
        return document;
    }
    std::u16string Tag()
    {
        ScopedVariant tag;
        dtm_->As<IParameterAccess>()->GetParameterValue(ScopedVariant(kTagId), tag.Receive());
        return tag.type() == VT_BSTR ? std::u16string(tag.Get().bstrVal, SysStringLen(tag.Get().bstrVal)) : u"";
    }

    // Another tool takes the data set and gives it back: the frame tells the DTM both.
    void AnotherToolTakesAndGivesBack()
    {
        ComPtr<IFdtEvents> events = dtm_->As<IFdtEvents>();
        const ScopedBstr tag(dtm_->Tag()), holder(u"another tool");
        ASSERT_TRUE(model_->OtherToolTakes(dtm_->Tag()));
        EXPECT_EQ(events->OnLockDataSet(tag.Get(), holder.Get()), S_OK);
        ASSERT_TRUE(model_->OtherToolGivesBack(dtm_->Tag()));
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(events->OnUnlockDataSet(tag.Get(), holder.Get(), &result), S_OK);
    }

    frame::FrameSession session_;
    std::shared_ptr<frame::FrameLockModel> model_;
    std::unique_ptr<frame::ConfiguredDtm> dtm_;
    Quortex_6620_Revision_2* self_ = nullptr;
    ComPtr<IUnknown> standIn_;
};

// The frame decides its answer to the DTM's LockDataSet as the call comes in, and refuses;
// inside the call another tool takes the data set and gives it back. The DTM, told meanwhile
// that the data set is free, asks once more when the call has returned, never inside it: an
// IconView edits, a parameter document is stored. A refusal of that second request ends it.
TEST_F(DataSetLockToTheEnd, AnUnlockHeardWhileTheRequestIsOnItsWayIsActedOnOnceItHasReturned)
{
    const struct {
        const char* name;
        bool document;
        unsigned refusals;
    } cases[] = {
        {"an IconView's request, refused as it came in", false, 1},
        {"an IconView's request, the second refused too", false, 2},
        {"a parameter document's request, refused as it came in", true, 1},
        {"a parameter document's request, the second refused too", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(frame::LockDecision::AtArrival);
        unsigned refusals = c.refusals;
        model_->refuseFree = [&] { return refusals > 0 && refusals-- > 0; };
        bool anotherTool = false;
        model_->duringCall = [&](frame::LockCall call) {
            if (call == frame::LockCall::Lock && !std::exchange(anotherTool, true))
                AnotherToolTakesAndGivesBack();
        };
        const std::u16string tag = Tag();
        const bool granted = c.refusals == 1;
        if (c.document) {
            VARIANT_BOOL stored = VARIANT_FALSE;
            EXPECT_EQ(dtm_->SetParameters(DocumentWithTag(u"TT L2"), &stored), S_OK);
            EXPECT_EQ(stored, granted ? VARIANT_TRUE : VARIANT_FALSE);
            EXPECT_EQ(Tag(), granted ? u"TT L2" : tag);
            EXPECT_EQ(Calls("UnlockDataSet"), granted ? 1u : 0u);
            EXPECT_EQ(Holder(), frame::LockHolder::Nobody);
        } else {
            ASSERT_EQ(OpenIconView().hr, S_OK);
            EXPECT_EQ(DataSetLockHeld(M()), granted);
            EXPECT_EQ(Holder(), granted ? frame::LockHolder::Dtm : frame::LockHolder::Nobody);
            EXPECT_EQ(InputOfOpenViews().empty(), !granted);
        }
        EXPECT_TRUE(anotherTool);
        EXPECT_EQ(Calls("LockDataSet"), 2u);
        ExpectNoFaultAtTheFrame();
        dtm_.reset();
        if (HasFailure())
            return;
    }
}

// A view held the lock, and the frame failed the give-back at its close: the lock stayed with
// the DTM. PrepareToRelease gives it back once, after its question and before it ends the audit
// transaction and tells the frame that it is prepared; a failure of that give-back leaves the
// lock with the frame, which failed it, and the DTM is released all the same.
TEST_F(DataSetLockToTheEnd, AReleaseGivesBackTheLockAFailedGiveBackLeftWithIt)
{
    for (const bool failsAgain : {false, true}) {
        SCOPED_TRACE(failsAgain ? "the release's give-back fails too" : "the release's give-back succeeds");
        Start();
        unsigned failures = failsAgain ? 2 : 1;
        model_->failCall = [&](frame::LockCall call) { return call == frame::LockCall::Unlock && failures > 0 && failures-- > 0; };
        const frame::OpeningReport view = OpenIconView();
        ASSERT_EQ(view.hr, S_OK);
        ASSERT_TRUE(DataSetLockHeld(M()));
        Close(view.invokeId);
        ASSERT_TRUE(DataSetLockHeld(M()));
        ASSERT_EQ(Calls("UnlockDataSet"), 1u);

        VARIANT_BOOL released = VARIANT_FALSE;
        EXPECT_EQ(Release(&released), S_OK);
        EXPECT_EQ(released, VARIANT_TRUE);
        EXPECT_EQ(dtm_->State(), kStateReleased);
        EXPECT_EQ(Calls("UnlockDataSet"), 2u);
        EXPECT_EQ(Holder(), failsAgain ? frame::LockHolder::Dtm : frame::LockHolder::Nobody);
        EXPECT_TRUE(PumpUntil([&] { return Calls("OnPreparedToRelease") > 0; }));
        const std::size_t unlock = LastAt("UnlockDataSet");
        EXPECT_LT(unlock, FirstAt("OnEndTransaction"));
        EXPECT_LT(unlock, FirstAt("OnPreparedToRelease"));
        ExpectNoFaultAtTheFrame();
        dtm_.reset();
        if (HasFailure())
            return;
    }
}

// The frame answers the DTM's close request TRUE and lets the view go later, as a frame may: the
// view closed for the release is still registered while the release goes on. The lock the view
// held goes back with the release all the same (the view told first that it may no longer
// edit), and so does a grant that comes after the release, at once, while the frame has not let
// the view go yet. A give-back the frame fails leaves the lock with the frame: the released DTM
// does not give it back again when the frame lets the view go.
TEST_F(DataSetLockToTheEnd, AReleaseLeavesNoLockWithTheFrameForViewsItClosed)
{
    const struct {
        const char* name;
        bool releaseInsideTheRequest;
        bool giveBackFails;
    } cases[] = {
        {"the view holds the lock", false, false},
        {"the view's request is granted after the release", true, false},
        {"the release's give-back fails", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(frame::LockDecision::AfterLoop, false);
        RegisterStandInView();
        model_->failCall = [&](frame::LockCall call) { return c.giveBackFails && call == frame::LockCall::Unlock; };
        VARIANT_BOOL released = VARIANT_FALSE;
        model_->duringCall = [&](frame::LockCall call) {
            if (c.releaseInsideTheRequest && call == frame::LockCall::Lock && released == VARIANT_FALSE) {
                EXPECT_EQ(Release(&released), S_OK);
                EXPECT_EQ(released, VARIANT_TRUE);
            }
        };
        EXPECT_EQ(AskForTheLock(), S_OK);
        if (!c.releaseInsideTheRequest) {
            ASSERT_TRUE(DataSetLockHeld(M()));
            EXPECT_EQ(Release(&released), S_OK);
            EXPECT_EQ(released, VARIANT_TRUE);
        }
        EXPECT_EQ(dtm_->State(), kStateReleased);
        EXPECT_EQ(self_->OpenFunctionCount(), 1) << "the frame has let the view go already";
        EXPECT_EQ(Holder(), c.giveBackFails ? frame::LockHolder::Dtm : frame::LockHolder::Nobody);
        EXPECT_EQ(DataSetLockHeld(M()), c.giveBackFails);
        EXPECT_EQ(Calls("LockDataSet"), 1u);
        EXPECT_EQ(Calls("UnlockDataSet"), 1u);
        ComPtr<IDtmActiveXControl> control;
        ASSERT_EQ(standIn_.As(&control), S_OK);
        const auto& heard = static_cast<frame::StandInUserInterface*>(control.Get())->Heard();
        const auto editable = std::find_if(heard.rbegin(), heard.rend(), [](const frame::HeardCall& call) {
            return call.method == "HostNotify" && call.code == 9994;
        });
        ASSERT_NE(editable, heard.rend());
        EXPECT_EQ(editable->text, u"0") << "the view closed for the release may still edit";
        // The frame lets the view go: nothing more reaches it.
        ReleasePage(standIn_);
        EXPECT_EQ(Calls("LockDataSet"), 1u);
        EXPECT_EQ(Calls("UnlockDataSet"), 1u);
        ExpectNoFaultAtTheFrame();
        dtm_.reset();
        if (HasFailure())
            return;
    }
}

// A release that comes while the lock is being given back (inside the frame's UnlockDataSet of
// the last view's close) finds nothing it may give back: that call is on its way. When the frame
// fails it, the release's own give-back follows, once; a parameter document granted the lock
// after a release made inside its request stores nothing and gives the lock back.
TEST_F(DataSetLockToTheEnd, AGiveBackOrAGrantOnItsWayAtTheReleaseEndsWithTheLockBack)
{
    const struct {
        const char* name;
        bool document;
        unsigned failures;
    } cases[] = {
        {"the give-back on its way succeeds", false, 0},
        {"the give-back on its way fails", false, 1},
        {"the give-back on its way and the release's own fail", false, 2},
        {"a parameter document's request granted after the release", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        unsigned failures = c.failures;
        model_->failCall = [&](frame::LockCall call) { return call == frame::LockCall::Unlock && failures > 0 && failures-- > 0; };
        std::u16string view;
        if (!c.document) {
            const frame::OpeningReport opened = OpenIconView();
            ASSERT_EQ(opened.hr, S_OK);
            view = opened.invokeId;
        }
        VARIANT_BOOL released = VARIANT_FALSE;
        model_->duringCall = [&](frame::LockCall call) {
            if ((call == frame::LockCall::Lock) == c.document && released == VARIANT_FALSE) {
                EXPECT_EQ(Release(&released), S_OK);
                EXPECT_EQ(released, VARIANT_TRUE);
            }
        };
        const std::u16string tag = Tag();
        if (c.document) {
            VARIANT_BOOL stored = VARIANT_TRUE;
            EXPECT_EQ(dtm_->SetParameters(DocumentWithTag(u"TT L3"), &stored), S_OK);
            EXPECT_EQ(stored, VARIANT_FALSE);
            EXPECT_EQ(Tag(), tag);
        } else {
            Close(view);
        }
        EXPECT_EQ(released, VARIANT_TRUE);
        EXPECT_EQ(dtm_->State(), kStateReleased);
        EXPECT_EQ(Calls("UnlockDataSet"), c.failures == 0 ? 1u : 2u);
        EXPECT_EQ(Holder(), c.failures == 2 ? frame::LockHolder::Dtm : frame::LockHolder::Nobody);
        ExpectNoFaultAtTheFrame();
        dtm_.reset();
        if (HasFailure())
            return;
    }
}

// The frame releases the DTM inside the question of a PrepareToRelease and fails the give-back
// of that inner release: the lock stays with the frame, which failed it. The outer release goes
// on once its question has returned and finds the DTM released: it leaves it as it is, with no
// give-back of its own, and the DTM is prepared once. (The frame answers the close requests
// TRUE and lets the view go after the release.)
TEST_F(DataSetLockToTheEnd, AReleaseMadeInsideTheQuestionLeavesTheOuterReleaseNothingToGiveBack)
{
    Start(frame::LockDecision::AfterLoop, false);
    RegisterStandInView();
    ASSERT_EQ(AskForTheLock(), S_OK);
    ASSERT_TRUE(DataSetLockHeld(M()));
    model_->failCall = [](frame::LockCall call) { return call == frame::LockCall::Unlock; };
    VARIANT_BOOL releasedInside = VARIANT_FALSE;
    unsigned questions = 0;
    std::size_t unlocksOfTheInnerRelease = 0;
    // The frame's loop at its dialog: the inner release at the first question.
    auto plain = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
    plain->atCallback = [&](frame::Callback kind, unsigned) {
        if (kind == frame::Callback::Dialog && ++questions == 1) {
            EXPECT_EQ(Release(&releasedInside), S_OK);
            unlocksOfTheInnerRelease = Calls("UnlockDataSet");
        }
    };
    dtm_->Settings().reentrancy = plain;
    VARIANT_BOOL released = VARIANT_TRUE;
    EXPECT_EQ(Release(&released), S_FALSE);
    dtm_->Settings().reentrancy.reset();
    EXPECT_EQ(questions, 2u);
    EXPECT_EQ(releasedInside, VARIANT_TRUE);
    EXPECT_EQ(unlocksOfTheInnerRelease, 1u);
    EXPECT_EQ(Calls("UnlockDataSet"), unlocksOfTheInnerRelease) << "the outer release gave back a released DTM's lock";
    EXPECT_EQ(released, VARIANT_FALSE);
    EXPECT_EQ(dtm_->State(), kStateReleased);
    EXPECT_EQ(Holder(), frame::LockHolder::Dtm);
    EXPECT_TRUE(PumpUntil([&] { return Calls("OnPreparedToRelease") > 0; }));
    EXPECT_EQ(Calls("OnPreparedToRelease"), 1u);
    EXPECT_EQ(Calls("OnEndTransaction"), 1u);
    // The frame lets go of the view the release closed: the released DTM leaves the lock with the
    // frame that failed its give-back.
    ReleasePage(standIn_);
    EXPECT_EQ(Calls("UnlockDataSet"), unlocksOfTheInnerRelease) << "a released DTM gave its lock back again";
    ExpectNoFaultAtTheFrame();
}

// A view takes no input while the DTM asks for the lock or gives it back: an IconView opened
// inside its own LockDataSet, inside a parameter document's, or inside the UnlockDataSet of the
// TableView's close has no control the user can type into or choose in until the grant, and
// none at all when the frame refuses. When the frame fails the give-back, the lock stays with
// the DTM, and the view opened meanwhile edits under it.
TEST_F(DataSetLockToTheEnd, AViewTakesNoInputUntilTheDtmHoldsTheLock)
{
    enum class Inside { ItsOwnRequest, ADocumentsRequest, AGiveBack };
    const struct {
        const char* name;
        Inside inside;
        bool granted;
        bool giveBackFails;
    } cases[] = {
        {"inside its own LockDataSet, granted", Inside::ItsOwnRequest, true, false},
        {"inside its own LockDataSet, refused", Inside::ItsOwnRequest, false, false},
        {"opened inside a parameter document's LockDataSet, granted", Inside::ADocumentsRequest, true, false},
        {"opened inside a parameter document's LockDataSet, refused", Inside::ADocumentsRequest, false, false},
        {"opened inside the UnlockDataSet of the last view's close", Inside::AGiveBack, true, false},
        {"opened inside the UnlockDataSet of the last view's close, which fails", Inside::AGiveBack, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        bool refuse = !c.granted;
        model_->refuseFree = [&] { return refuse; };
        model_->failCall = [&](frame::LockCall call) { return call == frame::LockCall::Unlock && c.giveBackFails; };
        std::u16string table;
        if (c.inside == Inside::AGiveBack) {
            const frame::OpeningReport opened = OpenTableView();
            ASSERT_EQ(opened.hr, S_OK);
            table = opened.invokeId;
        }
        bool looked = false;
        model_->duringCall = [&](frame::LockCall call) {
            if (looked || (call == frame::LockCall::Unlock) != (c.inside == Inside::AGiveBack))
                return;
            if (c.inside != Inside::ItsOwnRequest) {
                EXPECT_EQ(OpenIconView().hr, S_OK);
            }
            if (Host().Open().empty())
                return;
            looked = true;
            const std::vector<std::string> taking = InputOfOpenViews();
            EXPECT_TRUE(taking.empty()) << taking.size() << " controls take input, the first " << taking.front();
        };
        if (c.inside == Inside::ItsOwnRequest) {
            EXPECT_EQ(OpenIconView().hr, S_OK);
        } else if (c.inside == Inside::ADocumentsRequest) {
            VARIANT_BOOL stored = VARIANT_FALSE;
            EXPECT_EQ(dtm_->SetParameters(DocumentWithTag(u"TT L4"), &stored), S_OK);
            EXPECT_EQ(stored, c.granted ? VARIANT_TRUE : VARIANT_FALSE);
        } else {
            Close(table);
        }
        ASSERT_TRUE(looked);
        ASSERT_EQ(Host().Open().size(), 1u);
        EXPECT_EQ(DataSetLockHeld(M()), c.granted);
        EXPECT_EQ(Calls("LockDataSet"), c.inside == Inside::AGiveBack && !c.giveBackFails ? 2u : 1u);
        EXPECT_EQ(InputOfOpenViews().empty(), !c.granted);
        model_->failCall = nullptr;
        ExpectNoFaultAtTheFrame();
        dtm_.reset();
        if (HasFailure())
            return;
    }
}

// The frame tells the DTM inside its LockDataSet that another holder locked the data set, and
// then grants the request all the same. The DTM does not take the grant for its views and
// documents: an IconView stays read-only, a parameter document is not stored and the lock goes
// back. Once the frame tells it that the data set is free, the view edits.
TEST_F(DataSetLockToTheEnd, AGrantAfterAnotherHolderLockedTheDataSetIsNoLockForTheViewsOrDocuments)
{
    for (const bool document : {false, true}) {
        SCOPED_TRACE(document ? "a parameter document's request" : "an IconView's request");
        Start();
        const ScopedBstr tag(dtm_->Tag()), holder(u"another tool");
        bool told = false;
        model_->duringCall = [&](frame::LockCall call) {
            if (call == frame::LockCall::Lock && !std::exchange(told, true)) {
                EXPECT_EQ(dtm_->As<IFdtEvents>()->OnLockDataSet(tag.Get(), holder.Get()), S_OK);
            }
        };
        if (document) {
            const std::u16string held = Tag();
            VARIANT_BOOL stored = VARIANT_TRUE;
            EXPECT_EQ(dtm_->SetParameters(DocumentWithTag(u"TT L5"), &stored), S_OK);
            EXPECT_EQ(stored, VARIANT_FALSE);
            EXPECT_EQ(Tag(), held);
            EXPECT_EQ(Holder(), frame::LockHolder::Nobody);
        } else {
            ASSERT_EQ(OpenIconView().hr, S_OK);
            EXPECT_TRUE(InputOfOpenViews().empty());
            VARIANT_BOOL result = VARIANT_FALSE;
            EXPECT_EQ(dtm_->As<IFdtEvents>()->OnUnlockDataSet(tag.Get(), holder.Get(), &result), S_OK);
            EXPECT_FALSE(InputOfOpenViews().empty());
            EXPECT_EQ(Holder(), frame::LockHolder::Dtm);
        }
        ASSERT_TRUE(told);
        ExpectNoFaultAtTheFrame();
        dtm_.reset();
        if (HasFailure())
            return;
    }
}

// The frame releases the DTM while a parameter document is being stored under the lock (inside
// the audit trail event the store sends): the document holds the lock through the release, with
// or without a view that held it before. The lock goes back once the document is done, also
// though the DTM is released by then; a failure of that give-back leaves the lock with the frame
// that failed it, and nothing more is given back.
TEST_F(DataSetLockToTheEnd, AReleaseDuringADocumentsStoreLeavesNoLockWithTheFrame)
{
    const struct {
        const char* name;
        bool underAView;
        bool giveBackFails;
    } cases[] = {
        {"the document's own lock", false, false},
        {"a view's lock, the view closed by the release", true, false},
        {"the document's own lock, its give-back failed", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        model_->failCall = [&](frame::LockCall call) { return c.giveBackFails && call == frame::LockCall::Unlock; };
        if (c.underAView) {
            ASSERT_EQ(OpenIconView().hr, S_OK);
            ASSERT_TRUE(DataSetLockHeld(M()));
        }
        VARIANT_BOOL released = VARIANT_FALSE;
        bool releasedInside = false;
        dtm_->Settings().atCall = [&](std::string_view method) {
            if (method == "OnAuditTrailEvent" && M().documentLocks > 0 && !std::exchange(releasedInside, true)) {
                EXPECT_EQ(Release(&released), S_OK);
            }
        };
        VARIANT_BOOL stored = VARIANT_FALSE;
        EXPECT_EQ(dtm_->SetParameters(DocumentWithTag(u"TT L6"), &stored), c.giveBackFails ? E_FAIL : S_OK);
        dtm_->Settings().atCall = nullptr;
        ASSERT_TRUE(releasedInside);
        EXPECT_EQ(released, VARIANT_TRUE);
        EXPECT_EQ(dtm_->State(), kStateReleased);
        EXPECT_EQ(Calls("UnlockDataSet"), 1u);
        EXPECT_EQ(Holder(), c.giveBackFails ? frame::LockHolder::Dtm : frame::LockHolder::Nobody)
            << "the released DTM left the lock with the frame";
        ExpectNoFaultAtTheFrame();
        dtm_.reset();
        if (HasFailure())
            return;
    }
}

// A view opens while a release goes on (inside the end of its audit transaction): the release
// has closed the views, and the new one is told that it may not edit. Then the frame sets the
// DTM's communication, and the release is given up. The view is the DTM's again and wants the
// lock: the DTM asks for it, and the view edits under it; a lock that a failed give-back of the
// release left with the DTM is the view's at once.
TEST_F(DataSetLockToTheEnd, AViewOpenedDuringAReleaseThatIsGivenUpGetsTheLock)
{
    for (const bool giveBackFails : {false, true}) {
        SCOPED_TRACE(giveBackFails ? "a view held the lock, the release's give-back failed" : "the data set was free");
        Start();
        ASSERT_EQ(session_.MakeChannel({}, dtm_->Dtm()), S_OK);
        model_->failCall = [&](frame::LockCall call) { return giveBackFails && call == frame::LockCall::Unlock; };
        if (giveBackFails) {
            ASSERT_EQ(OpenIconView().hr, S_OK);
        }
        bool opened = false;
        dtm_->Settings().atCall = [&](std::string_view method) {
            if (method != "OnEndTransaction" || std::exchange(opened, true))
                return;
            EXPECT_EQ(OpenIconView().hr, S_OK);
            EXPECT_TRUE(InputOfOpenViews().empty()) << "a view edits while the release goes on";
            VARIANT_BOOL set = VARIANT_FALSE;
            EXPECT_EQ(dtm_->As<IDtm>()->SetCommunication(static_cast<IFdtCommunication*>(session_.Channel()), &set), S_OK);
            EXPECT_EQ(set, VARIANT_TRUE);
        };
        VARIANT_BOOL released = VARIANT_TRUE;
        EXPECT_EQ(Release(&released), S_FALSE);
        dtm_->Settings().atCall = nullptr;
        ASSERT_TRUE(opened);
        EXPECT_EQ(released, VARIANT_FALSE);
        EXPECT_NE(dtm_->State(), kStateReleased);
        ASSERT_EQ(Host().Open().size(), 1u);
        EXPECT_EQ(Calls("LockDataSet"), 1u);
        EXPECT_EQ(Holder(), frame::LockHolder::Dtm);
        EXPECT_TRUE(DataSetLockHeld(M()));
        EXPECT_FALSE(InputOfOpenViews().empty()) << "the view stays read-only over a lock it may have";
        model_->failCall = nullptr;
        ExpectNoFaultAtTheFrame();
        dtm_.reset();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace k7140::test
