/*
 * Runs the lock walk against a DTM object made by the test and a frame lock model that can fail,
 * refuse or grant calls and run armed steps inside them. The constructor wires the model's hooks
 * to the world's state. StartLife makes a DTM, online or offline, whose views and documents share
 * the model's lock. Take makes each step now or arms it, and RunArmed fires an armed step when the
 * model or the frame reaches its place. Nested stores and releases keep their own entries on the
 * grantedUnconfigured_ and releasedInside_ stacks, and EndLife releases what is left and checks
 * the end.
 */
#include "walk/lock_walk_world.h"

#include <algorithm>

#include "interfaces/IDtm.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IParameterAccess.h"
#include "lib/controls_module.h"
#include "lib/dtm_online.h"
#include "lib/frame_project.h"
#include "lib/reentrant_frame.h"
#include "lib/simulated_transmitter.h"
#include "lib/ui_driver.h"
#include "lib/user_interface_host.h"
#include "lib/view_controls.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "support/pump_until.h"
#include "support/worker_notice.h"

namespace k7140::test {
namespace {

// Function numbers for FunctionCall: OpenView asks for the IconView with kOfflineParameterize and
// for the Parametrization view with kOnlineParameterize.
constexpr LONG kOnlineParameterize = 149;
constexpr LONG kOfflineParameterize = 150;
// States as the code compares them: a release goes offline first from kStateCommunicationSet up,
// and a grant counts as given to a DTM that takes documents only from kStateConfigured to
// kStateOnline.
constexpr LONG kStateReleased = 3;
constexpr LONG kStateConfigured = 8;
constexpr LONG kStateCommunicationSet = 9;
constexpr LONG kStateGoingOffline = 11;
constexpr LONG kStateOnline = 12;
constexpr ULONG kTagId = 1;
constexpr int kTableViewGroupTree = 1205;
// Each group on the way to this editable group has a path that is a prefix of this one.
constexpr char16_t kTableViewEditableGroup[] = u"Table_Main_Specialist\\Table2_s_Identification\\Tab3_s_id_operation_unit";

std::string Narrow(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

std::string Answer(HRESULT hr, VARIANT_BOOL result)
{
    return frame::HresultText(hr) + (result == VARIANT_TRUE ? " TRUE" : " FALSE");
}

// The steps after which the frame has said that the data set is free.
bool FreesTheDataSet(LockStepKind kind)
{
    return kind == LockStepKind::UnlockEvent || kind == LockStepKind::OtherToolTakesAndGivesBack;
}

// The steps whose meeting with a give-back the frame fails the walk looks for: a release made
// inside it owes a give-back of its own, and a view opened inside it edits under the lock that
// stays with the DTM.
bool MeetsAFailedGiveBack(LockStepKind kind)
{
    return kind == LockStepKind::Release || kind == LockStepKind::OpenIconView ||
           kind == LockStepKind::OpenParametrization || kind == LockStepKind::OpenTableView;
}

std::u16string Number(unsigned number)
{
    const std::string text = std::to_string(number);
    // Widening each char is enough, because to_string yields only ASCII digits.
    return std::u16string(text.begin(), text.end());
}

}  // namespace

std::string Describe(const LockWalkFrame& frame)
{
    // Example: a frame that grants, decides after its loop, refuses now and then and fails calls
    // reads "a frame that grants its holder's own request, decides after its loop and now and then
    // refuses a free data set".
    return std::string("a frame that ") +
           (frame.heldRequest == frame::HeldLockRequest::Grant ? "grants" : "refuses") +
           " its holder's own request, decides " +
           (frame.decision == frame::LockDecision::AtArrival ? "as a call comes in" : "after its loop") +
           (frame.refusesFree ? " and now and then refuses a free data set" : "") +
           (frame.refusedFree.empty() ? "" : " and answers the requests for a free data set as listed") +
           (frame.failsCalls ? "" : ", failing no call");
}

LockWalkWorld::LockWalkWorld(StepLog& log, WalkRandom& random, const LockWalkFrame& frame)
    : log_(log), random_(random), frame_(frame),
      model_(std::make_shared<frame::FrameLockModel>(frame.heldRequest, frame.decision))
{
    // For an Unlock, the views are checked before any armed step runs and, through RunArmed, again
    // after it. A Lock is checked only after a step armed there.
    model_->duringCall = [this](frame::LockCall call) {
        // No view takes input while the lock is given back, those the DTM closed included.
        if (call == frame::LockCall::Unlock)
            CheckInsideCall(call);
        RunArmed(call == frame::LockCall::Lock ? StepPlace::InsideLock : StepPlace::InsideUnlock);
    };
    // A request inside which the frame says the data set is free is refused or failed more
    // often: only then does the DTM, told meanwhile, have to ask again once the call returns.
    // So is a give-back inside which the DTM is released or a view opened: only its failure
    // leaves the release a give-back of its own to make, or the view editing under the lock
    // that stays.
    model_->failCall = [this](frame::LockCall call) {
        // With failsCalls off, no lock call fails.
        if (!frame_.failsCalls)
            return false;
        if (call == frame::LockCall::Lock)
            return random_.OneIn(FreedInsideRequest() ? 3 : 6);
        return random_.OneIn(MetInsideGiveBack() ? 2 : 6);
    };
    if (!frame_.refusedFree.empty())
        model_->refuseFree = [this] {
            // Listed answers are used in the order the free requests come, and once the list runs
            // out every free data set is granted. Example: {true, false} refuses the first request
            // and grants the second and each later one.
            const std::size_t at = freeRequests_++;
            return at < frame_.refusedFree.size() && frame_.refusedFree[at];
        };
    else if (frame_.refusesFree)
        model_->refuseFree = [this] { return random_.OneIn(FreedInsideRequest() ? 2 : 3); };
    model_->answered = [this](frame::LockCall call, HRESULT hr, VARIANT_BOOL result) {
        log_.Note(std::string(frame::LockCallName(call)) + " answered " + Answer(hr, result));
        // An answer ends the call its flag belonged to, so a later request or give-back starts
        // unmarked.
        if (call == frame::LockCall::Lock)
            freedInsideRequest_ = false;
        else
            metInsideGiveBack_ = false;
        // A document's grant reaches a DTM that has left the states that take a document.
        if (call == frame::LockCall::Lock && SUCCEEDED(hr) && result == VARIANT_TRUE && self_ != nullptr) {
            const LONG state = self_->State().state;
            // Every entry of the stack is marked, so each SetParameters running when the grant
            // comes reports it, nested ones included.
            if (state < kStateConfigured || state > kStateOnline)
                std::fill(grantedUnconfigured_.begin(), grantedUnconfigured_.end(), true);
        }
    };
    log_.Note(Describe(frame_));
    EXPECT_EQ(session_.RegisterModule(), S_OK);
    EXPECT_EQ(frame::RegisterOutsideControls(), S_OK);
}

LockWalkWorld::~LockWalkWorld()
{
    // Armed steps go before the DTM, and the channel is closed only if one was made.
    armed_.clear();
    dtm_.reset();
    if (session_.Channel() != nullptr)
        session_.Channel()->CloseAll();
}

bool LockWalkWorld::StartLife()
{
    ++lives_;
    // Example: the third life's DTM gets the tag "TT W3", so each life has a tag of its own.
    tag_ = u"TT W" + Number(lives_);
    online_ = random_.OneIn(2);
    otherToolSteps_ = 0;
    log_.Step("a new DTM, " + Narrow(tag_) + (online_ ? ", online" : ", offline"));

    frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
    settings.dialogButton = u"buttonYes";  // PrepareToRelease closes the open views
    settings.project = std::make_shared<frame::FrameProject>();
    settings.userInterfaces = std::make_shared<frame::UserInterfaceHost>();
    settings.lockModel = model_;
    // A step armed for the DTM's question runs inside the frame's UserDialog.
    settings.atCall = [this](std::string_view method) {
        // A question step fires at the frame's UserDialog. The audit check at OnEndTransaction
        // runs only while a PrepareToRelease of this world is in progress, because releasedInside_
        // is empty otherwise.
        if (method == "UserDialog")
            RunArmed(StepPlace::InsideQuestion);
        else if (method == "OnEndTransaction" && !releasedInside_.empty())
            CheckAtTheReleasesAuditEnd();
    };
    // The DTM of the test's own code, so that its belief about the lock can be read.
    ComObject<Quortex_6620_Revision_2>* object = nullptr;
    // Made directly so that self_ can point at the object and read its State. On failure the life
    // does not start.
    if (FAILED(ComObject<Quortex_6620_Revision_2>::CreateInstance(&object)))
        return false;
    ComPtr<IUnknown> dtm;
    dtm.Attach(static_cast<IDtm*>(object));
    self_ = object;
    dtm_ = std::make_unique<frame::ConfiguredDtm>(dtm, tag_, u"planningEngineer", settings);
    // The document read here is the template that every later SetParameters of this life edits by
    // its tag.
    if (dtm_->Configured() != S_OK || dtm_->GetParameters(&document_) != S_OK)
        return false;
    if (!online_)
        return true;
    // One channel, made with the first online life, serves every online life of the world.
    if (!channelMade_) {
        if (FAILED(session_.MakeChannel({}, dtm_->Dtm())))
            return false;
        channelMade_ = true;
    }
    if (FAILED(frame::GiveStationAddress(dtm_->Dtm(), frame::kTransmitterStationAddress)))
        return false;
    VARIANT_BOOL done = VARIANT_FALSE;
    if (dtm_->As<IDtm>()->SetCommunication(static_cast<IFdtCommunication*>(session_.Channel()), &done) != S_OK)
        return false;
    // Online, and the device check's verdict in: the worker gives it before the notice.
    return PumpUntil([&] { return dtm_->State() == kStateOnline; }) &&
           WorkerToldAll(dtm_->Dtm(), *dtm_->Log(), u"checked") && !self_->State().deviceCheckPending;
}

void LockWalkWorld::Take(const LockStep& step)
{
    log_.Step(Describe(step));
    // The countdown runs before the step, so a take, which sets it afterwards, is not counted on
    // its own step. Example: a take that sets 1 leaves the next drawn step without a give-back;
    // taking that step counts down to 0, so the step drawn after it may give back, weighted 4.
    if (otherToolSteps_ > 0)
        --otherToolSteps_;
    if (step.place == StepPlace::Now)
        Act(step);
    else
        armed_.push_back(step);
    // Every step ends with pending messages run and no view closing, so the invariants are checked
    // on a settled host.
    Dispatch();
}

LockWalkSituation LockWalkWorld::Situation() const
{
    LockWalkSituation situation;
    situation.viewsOpen = dtm_ != nullptr ? frame::HostOf(*dtm_).Open().size() : 0;
    situation.stepArmed = !armed_.empty();
    situation.otherToolHolds = model_->Holder(Tag()) == frame::LockHolder::OtherTool;
    situation.otherToolMayGiveBack = otherToolSteps_ == 0;
    return situation;
}

bool LockWalkWorld::MetInsideGiveBack() const
{
    // True once the give-back has met such a step, or while one waits armed for it. This raises
    // the odds even when the model decides before the step runs.
    return metInsideGiveBack_ || std::any_of(armed_.begin(), armed_.end(), [](const LockStep& step) {
               return step.place == StepPlace::InsideUnlock && MeetsAFailedGiveBack(step.kind);
           });
}

bool LockWalkWorld::FreedInsideRequest() const
{
    // Deciding as the call comes in, the frame has not run the step yet; after its loop it has.
    return freedInsideRequest_ || std::any_of(armed_.begin(), armed_.end(), [](const LockStep& step) {
               return step.place == StepPlace::InsideLock && FreesTheDataSet(step.kind);
           });
}

void LockWalkWorld::RunArmed(StepPlace place)
{
    // The first armed step for this place runs; any other waits for the next such call.
    const auto found = std::find_if(armed_.begin(), armed_.end(), [&](const LockStep& step) { return step.place == place; });
    if (found == armed_.end())
        return;
    const LockStep step = *found;
    // Erased before Act, so that a call of the same kind made by the step itself finds nothing
    // armed and does not run it again.
    armed_.erase(found);
    log_.Note(std::string("inside ") +
              (place == StepPlace::InsideLock     ? "LockDataSet"
               : place == StepPlace::InsideUnlock ? "UnlockDataSet"
                                                  : "UserDialog") +
              ": " + Describe(step.kind) + (step.kind == LockStepKind::Release && step.answerNo ? ", answered No" : ""));
    const bool frees = place == StepPlace::InsideLock && FreesTheDataSet(step.kind);
    // The flags stay set until the model's answered hook clears them for their call.
    freedInsideRequest_ = freedInsideRequest_ || frees;
    metInsideGiveBack_ = metInsideGiveBack_ || (place == StepPlace::InsideUnlock && MeetsAFailedGiveBack(step.kind));
    Act(step);
    // Only steps armed in LockDataSet or UnlockDataSet are followed by the inside-call check; a
    // question's step is not.
    if (place != StepPlace::InsideQuestion)
        CheckInsideCall(place == StepPlace::InsideLock ? frame::LockCall::Lock : frame::LockCall::Unlock);
}

void LockWalkWorld::Act(const LockStep& step)
{
    // A step armed before a release may fire once the DTM is released, and then it does nothing.
    if (dtm_ == nullptr || self_->State().state == kStateReleased) {
        log_.Note("the DTM is released: nothing to do");
        return;
    }
    switch (step.kind) {
    case LockStepKind::OpenIconView:
    case LockStepKind::OpenParametrization:
    case LockStepKind::OpenTableView:
        OpenView(step.kind);
        return;
    case LockStepKind::CloseView:
        CloseView(step.pick);
        return;
    case LockStepKind::PressButton:
        PressButton(step.pick);
        return;
    case LockStepKind::SetParameters:
        StoreDocument();
        return;
    case LockStepKind::OtherToolTakes:
        OtherToolTakes();
        return;
    case LockStepKind::OtherToolGivesBack:
        OtherToolGivesBack();
        return;
    case LockStepKind::OtherToolTakesAndGivesBack:
        OtherToolTakes();
        // The give-back half runs only if the take got the lock; otherwise OtherToolTakes has
        // already logged the holder.
        if (model_->Holder(Tag()) == frame::LockHolder::OtherTool)
            OtherToolGivesBack();
        return;
    case LockStepKind::UnlockEvent:
        // A free data set is not announced while another tool holds it; only that tool's own
        // give-back announces it.
        if (model_->Holder(Tag()) == frame::LockHolder::OtherTool) {
            log_.Note("the lock is held by another tool");
            return;
        }
        TellUnlocked("OnUnlockDataSet");
        return;
    case LockStepKind::Release:
        Release(step.answerNo);
        return;
    }
}

void LockWalkWorld::OpenView(LockStepKind kind)
{
    frame::UserInterfaceHost& host = frame::HostOf(*dtm_);
    frame::OpeningReport opened;
    if (kind == LockStepKind::OpenTableView)
        opened = host.OpenClass(dtm_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0));
    else
        opened = host.Open(dtm_->Dtm(), frame::UserInterfaceHost::FunctionCall(
                                            kind == LockStepKind::OpenIconView ? kOfflineParameterize : kOnlineParameterize));
    log_.Note(opened.hr == S_OK ? "opened" : "not opened: " + frame::HresultText(opened.hr));
    // The TableView's first group shows no row the user may edit: the user picks one that does,
    // through the groups above it, as a click opens each.
    if (kind != LockStepKind::OpenTableView || opened.hr != S_OK)
        return;
    for (const frame::HostedUserInterface& view : host.Open()) {
        // Only the view just opened, found by its invokeId, has its tree walked.
        HWND window = view.invokeId == opened.invokeId ? frame::WindowOf(view.control.Get()) : nullptr;
        HWND tree = window != nullptr ? GetDlgItem(window, kTableViewGroupTree) : nullptr;
        if (tree == nullptr)
            continue;
        for (const frame::TreeEntry& entry : frame::TreeOf(tree))
            if (std::u16string_view(kTableViewEditableGroup).starts_with(entry.path)) {
                SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
                frame::DispatchPendingMessages();
            }
    }
}

void LockWalkWorld::CloseView(unsigned pick)
{
    frame::UserInterfaceHost& host = frame::HostOf(*dtm_);
    if (host.Open().empty()) {
        log_.Note("no view is open");
        return;
    }
    // Example: pick 7 with three views open closes the view at index 1, logged as view 2 of 3.
    const std::size_t index = pick % host.Open().size();
    const ScopedBstr invokeId(host.Open()[index].invokeId);
    log_.Note("closes view " + std::to_string(index + 1) + " of " + std::to_string(host.Open().size()));
    VARIANT_BOOL closed = VARIANT_FALSE;
    host.Close(invokeId.Get(), &closed);
    // The frame lets it go after the current message.
    frame::DispatchPendingMessages();
}

void LockWalkWorld::PressButton(unsigned pick)
{
    frame::UserInterfaceHost& host = frame::HostOf(*dtm_);
    if (host.Open().empty()) {
        log_.Note("no view is open");
        return;
    }
    const std::size_t index = pick % host.Open().size();
    static constexpr struct {
        int id;
        const char* name;
    } kButtons[] = {{kViewOkId, "OK"}, {kViewApplyId, "Apply"}, {kViewCancelId, "Cancel (the IconView's Close)"}};
    // The view comes from pick mod count and the button from (pick / 4) mod 3. Example: pick 9
    // with two views open presses Cancel in view 2 of 2.
    const auto& button = kButtons[(pick / 4) % 3];
    log_.Note(std::string("presses ") + button.name + " in view " + std::to_string(index + 1) + " of " +
              std::to_string(host.Open().size()));
    HWND window = frame::WindowOf(host.Open()[index].control.Get());
    HWND pressed = window != nullptr ? GetDlgItem(window, button.id) : nullptr;
    // A button that is missing, hidden or disabled is logged and not pressed.
    if (pressed == nullptr || !IsWindowVisible(pressed) || !IsWindowEnabled(pressed)) {
        log_.Note("the button cannot be pressed");
        return;
    }
    frame::UiDriver(window).Click(pressed);
    frame::DispatchPendingMessages();
}

std::u16string LockWalkWorld::TagValue() const
{
    ScopedVariant tag;
    dtm_->As<IParameterAccess>()->GetParameterValue(ScopedVariant(kTagId), tag.Receive());
    // The HRESULT is not looked at; an answer that is not a string reads as "?".
    return tag.type() == VT_BSTR ? std::u16string(tag.Get().bstrVal, SysStringLen(tag.Get().bstrVal)) : u"?";
}

std::u16string LockWalkWorld::DocumentWithTag(const std::u16string& tag) const
{
    static constexpr std::u16string_view kTag = u"fdt:tag=\"";
    std::u16string document = document_;
    const std::size_t at = document.find(kTag);
    // If the opening or its closing quote is missing, the document goes out unchanged. Example:
    // fdt:tag="TT W1" becomes fdt:tag="TT D3" for the tag TT D3.
    const std::size_t end = at == std::u16string::npos ? at : document.find(u'"', at + kTag.size());
    if (end != std::u16string::npos)
        document.replace(at + kTag.size(), end - at - kTag.size(), tag);
    return document;
}

void LockWalkWorld::StoreDocument()
{
    // A tag the DTM has never held: a store leaves its mark.
    const std::u16string tag = u"TT D" + Number(++documents_);
    // Read before the store, so that a FALSE answer can be checked against it.
    const std::u16string before = TagValue();
    model_->DocumentBegins(Tag());
    // This is a stack, not a flag: a SetParameters armed inside this one's lock calls pushes and
    // pops its own entry.
    grantedUnconfigured_.push_back(false);
    ComPtr<IDtmParameter> parameters = dtm_->As<IDtmParameter>();
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = parameters->SetParameters(nullptr, ScopedBstr(DocumentWithTag(tag)).Get(), &result);
    const bool heldThrough = model_->DocumentEnds(Tag());
    const bool unconfigured = grantedUnconfigured_.back();
    grantedUnconfigured_.pop_back();
    log_.Note("SetParameters of " + Narrow(tag) + " answered " + Answer(hr, result));
    // Only a FALSE answer is checked against the tag; a TRUE one is judged by the lock alone.
    if (result == VARIANT_TRUE) {
        if (!heldThrough)
            log_.Broken("SetParameters answered TRUE, but the DTM did not hold the lock from its grant (or from before "
                        "the call) to its give-back");
        if (unconfigured)
            log_.Broken("SetParameters answered TRUE for a lock granted to a DTM that takes no document");
        return;
    }
    const std::u16string after = TagValue();
    if (after != before)
        log_.Broken("SetParameters answered FALSE, and the data set changed: its tag was " + Narrow(before) + ", is " +
                    Narrow(after));
}

void LockWalkWorld::OtherToolTakes()
{
    // The model refuses the take while anyone holds the lock; the holder is then logged and no
    // event is sent.
    if (!model_->OtherToolTakes(Tag())) {
        log_.Note(std::string("the lock is held by ") + frame::LockHolderName(model_->Holder(Tag())));
        return;
    }
    // The tool keeps the lock for 1 + Below(4) steps, counted down by Take before each step.
    otherToolSteps_ = 1 + random_.Below(4);
    // The model learns of the event before the DTM gets it, so any lock call the DTM makes inside
    // OnLockDataSet meets the model already changed.
    model_->LockEventSent(Tag());
    ComPtr<IFdtEvents> events = dtm_->As<IFdtEvents>();
    const ScopedBstr tag(Tag()), holder(u"another tool");
    log_.Note("OnLockDataSet answered " + frame::HresultText(events->OnLockDataSet(tag.Get(), holder.Get())));
}

void LockWalkWorld::OtherToolGivesBack()
{
    if (!model_->OtherToolGivesBack(Tag())) {
        log_.Note(std::string("the lock is held by ") + frame::LockHolderName(model_->Holder(Tag())));
        return;
    }
    TellUnlocked("the other tool's OnUnlockDataSet");
}

void LockWalkWorld::TellUnlocked(const char* why)
{
    // As with the lock event, the model is told first, so the DTM's calls inside OnUnlockDataSet
    // meet a model that already knows.
    model_->UnlockEventSent(Tag());
    ComPtr<IFdtEvents> events = dtm_->As<IFdtEvents>();
    const ScopedBstr tag(Tag()), holder(u"another tool");
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = events->OnUnlockDataSet(tag.Get(), holder.Get(), &result);
    log_.Note(std::string(why) + " answered " + Answer(hr, result));
}

bool LockWalkWorld::GoOffline()
{
    ComPtr<IDtm> fdt = dtm_->As<IDtm>();
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = fdt->PrepareToReleaseCommunication(&done);
    log_.Note("PrepareToReleaseCommunication answered " + Answer(hr, done));
    // A failure or a refusal here stops Release before PrepareToRelease.
    if (hr != S_OK || done != VARIANT_TRUE)
        return false;
    // The worker disconnects, then tells the frame that the communication may go.
    if (!PumpUntil([&] { return dtm_->State() != kStateOnline && dtm_->State() != kStateGoingOffline; }) ||
        !WorkerToldAll(dtm_->Dtm(), *dtm_->Log(), u"offline"))
        return false;
    const HRESULT released = fdt->ReleaseCommunication(&done);
    log_.Note("ReleaseCommunication answered " + Answer(released, done));
    // ReleaseCommunication's answer is only logged; success means the DTM is back in
    // kStateConfigured.
    return dtm_->State() == kStateConfigured;
}

void LockWalkWorld::Release(bool answerNo)
{
    const LONG state = dtm_->State();
    if (state >= kStateCommunicationSet && !GoOffline())
        return;
    frame::FrameSettings& settings = dtm_->Settings();
    const std::u16string button = settings.dialogButton;
    // The answer to the release's question holds for this call only and is put back afterwards.
    settings.dialogButton = answerNo ? u"buttonNo" : u"buttonYes";
    model_->ReleaseBegins(Tag());
    // Each release pushes its own entry, and a release made inside this one's question that
    // answers TRUE sets it. Example: an armed Release fires in this call's UserDialog and releases
    // the DTM, so this call answering TRUE is reported broken.
    releasedInside_.push_back(false);
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = dtm_->As<IDtm>()->PrepareToRelease(&done);
    const bool releasedByAnother = releasedInside_.back();
    releasedInside_.pop_back();
    settings.dialogButton = button;
    log_.Note("PrepareToRelease answered " + Answer(hr, done));
    // A release that left the DTM unreleased, whether answered No or failed, is closed in the
    // model as abandoned.
    if (!Released())
        model_->ReleaseAbandoned(Tag());
    if (done == VARIANT_TRUE) {
        if (releasedByAnother)
            log_.Broken("PrepareToRelease answered TRUE for a DTM that a PrepareToRelease made inside it had released");
        if (!releasedInside_.empty())
            releasedInside_.back() = true;
    }
    frame::DispatchPendingMessages();
}

bool LockWalkWorld::Released() const { return dtm_ == nullptr || self_->State().state == kStateReleased; }

void LockWalkWorld::Dispatch()
{
    if (dtm_ == nullptr)
        return;
    frame::UserInterfaceHost& host = frame::HostOf(*dtm_);
    frame::DispatchPendingMessages();
    // A view that never finishes closing fails the test, but the walk still logs and ends.
    EXPECT_TRUE(PumpUntil([&] { return host.Closing() == 0; }));
}

void LockWalkWorld::EndLife()
{
    // A DTM still alive at the end is released with the answer Yes, as a step of its own, and
    // checked like any step.
    if (dtm_ != nullptr && !Released()) {
        log_.Step("the walk ends: PrepareToRelease");
        Act({LockStepKind::Release, StepPlace::Now, 0, false});
        Dispatch();
        CheckInvariants();
    }
    CheckEnd();
    // Armed steps that never met their call are logged, so that a failing seed's replay shows
    // them.
    for (const LockStep& step : armed_)
        log_.Note("never taken: " + Describe(step));
    armed_.clear();
    // self_ points at the object that dtm_ holds, so it is cleared with it.
    self_ = nullptr;
    dtm_.reset();
}

}  // namespace k7140::test
