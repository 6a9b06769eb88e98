#include "walk/lock_walk_world.h"

#include <algorithm>

#include "interfaces/IDtm.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IFdtEvents.h"
#include "lib/controls_module.h"
#include "lib/dtm_online.h"
#include "lib/frame_project.h"
#include "lib/reentrant_frame.h"
#include "lib/simulated_transmitter.h"
#include "lib/user_interface_host.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "support/pump_until.h"
#include "support/worker_notice.h"

namespace k7140::test {
namespace {

constexpr LONG kOnlineParameterize = 149;
constexpr LONG kOfflineParameterize = 150;
constexpr LONG kStateReleased = 3;
constexpr LONG kStateConfigured = 8;
constexpr LONG kStateCommunicationSet = 9;
constexpr LONG kStateGoingOffline = 11;
constexpr LONG kStateOnline = 12;

std::string Narrow(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

std::string Answer(HRESULT hr, VARIANT_BOOL result)
{
    return frame::HresultText(hr) + (result == VARIANT_TRUE ? " TRUE" : " FALSE");
}

}  // namespace

LockWalkWorld::LockWalkWorld(StepLog& log, WalkRandom& random, frame::HeldLockRequest heldRequest)
    : log_(log), random_(random), model_(std::make_shared<frame::FrameLockModel>(heldRequest))
{
    model_->duringCall = [this](frame::LockCall call) { RunArmed(call); };
    model_->failCall = [this](frame::LockCall) { return random_.OneIn(6); };
    model_->answered = [this](frame::LockCall call, HRESULT hr, VARIANT_BOOL result) {
        log_.Note(std::string(frame::LockCallName(call)) + " answered " + Answer(hr, result));
    };
    EXPECT_EQ(session_.RegisterModule(), S_OK);
    EXPECT_EQ(frame::RegisterOutsideControls(), S_OK);
}

LockWalkWorld::~LockWalkWorld()
{
    armed_.clear();
    dtm_.reset();
    if (session_.Channel() != nullptr)
        session_.Channel()->CloseAll();
}

bool LockWalkWorld::StartLife()
{
    ++lives_;
    const std::string number = std::to_string(lives_);
    tag_ = u"TT W" + std::u16string(number.begin(), number.end());
    online_ = random_.OneIn(2);
    log_.Step("a new DTM, " + Narrow(tag_) + (online_ ? ", online" : ", offline"));

    frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
    settings.dialogButton = u"buttonYes";  // PrepareToRelease closes the open views
    settings.project = std::make_shared<frame::FrameProject>();
    settings.userInterfaces = std::make_shared<frame::UserInterfaceHost>();
    settings.lockModel = model_;
    // The DTM of the test's own code, so that its belief about the lock can be read.
    ComObject<Quortex_6620_Revision_2>* object = nullptr;
    if (FAILED(ComObject<Quortex_6620_Revision_2>::CreateInstance(&object)))
        return false;
    ComPtr<IUnknown> dtm;
    dtm.Attach(static_cast<IDtm*>(object));
    self_ = object;
    dtm_ = std::make_unique<frame::ConfiguredDtm>(dtm, tag_, u"planningEngineer", settings);
    if (dtm_->Configured() != S_OK || dtm_->GetParameters(&document_) != S_OK)
        return false;
    if (!online_)
        return true;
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
    if (step.place == StepPlace::Now)
        Act(step.kind, step.pick);
    else
        armed_.push_back(step);
    Dispatch();
}

void LockWalkWorld::RunArmed(frame::LockCall call)
{
    const StepPlace place = call == frame::LockCall::Lock ? StepPlace::InsideLock : StepPlace::InsideUnlock;
    const auto found = std::find_if(armed_.begin(), armed_.end(), [&](const LockStep& step) { return step.place == place; });
    if (found == armed_.end())
        return;
    const LockStep step = *found;
    armed_.erase(found);
    log_.Note(std::string("inside ") + frame::LockCallName(call) + ": " + Describe(step.kind));
    Act(step.kind, step.pick);
}

void LockWalkWorld::Act(LockStepKind kind, unsigned pick)
{
    if (dtm_ == nullptr || self_->State().state == kStateReleased) {
        log_.Note("the DTM is released: nothing to do");
        return;
    }
    switch (kind) {
    case LockStepKind::OpenIconView:
    case LockStepKind::OpenParametrization:
    case LockStepKind::OpenTableView:
        OpenView(kind);
        return;
    case LockStepKind::CloseView:
        CloseView(pick);
        return;
    case LockStepKind::SetParameters:
        StoreDocument();
        return;
    case LockStepKind::OtherToolTakes:
        TellLockEvent(true);
        return;
    case LockStepKind::OtherToolGivesBack:
        TellLockEvent(false);
        return;
    case LockStepKind::Release:
        Release();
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
}

void LockWalkWorld::CloseView(unsigned pick)
{
    frame::UserInterfaceHost& host = frame::HostOf(*dtm_);
    if (host.Open().empty()) {
        log_.Note("no view is open");
        return;
    }
    const std::size_t index = pick % host.Open().size();
    const ScopedBstr invokeId(host.Open()[index].invokeId);
    log_.Note("closes view " + std::to_string(index + 1) + " of " + std::to_string(host.Open().size()));
    VARIANT_BOOL closed = VARIANT_FALSE;
    host.Close(invokeId.Get(), &closed);
    // The frame lets it go after the current message.
    frame::DispatchPendingMessages();
}

void LockWalkWorld::StoreDocument()
{
    ComPtr<IDtmParameter> parameters = dtm_->As<IDtmParameter>();
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = parameters->SetParameters(nullptr, ScopedBstr(document_).Get(), &result);
    log_.Note("SetParameters answered " + Answer(hr, result));
}

void LockWalkWorld::TellLockEvent(bool taken)
{
    ComPtr<IFdtEvents> events = dtm_->As<IFdtEvents>();
    const ScopedBstr tag(tag_), holder(u"another tool");
    if (taken) {
        if (!model_->OtherToolTakes(tag_)) {
            log_.Note(std::string("the lock is held by ") + frame::LockHolderName(model_->Holder(tag_)));
            return;
        }
        log_.Note("OnLockDataSet answered " + frame::HresultText(events->OnLockDataSet(tag.Get(), holder.Get())));
        return;
    }
    if (!model_->OtherToolGivesBack(tag_)) {
        log_.Note(std::string("the lock is held by ") + frame::LockHolderName(model_->Holder(tag_)));
        return;
    }
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = events->OnUnlockDataSet(tag.Get(), holder.Get(), &result);
    log_.Note("OnUnlockDataSet answered " + Answer(hr, result));
}

bool LockWalkWorld::GoOffline()
{
    ComPtr<IDtm> fdt = dtm_->As<IDtm>();
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = fdt->PrepareToReleaseCommunication(&done);
    log_.Note("PrepareToReleaseCommunication answered " + Answer(hr, done));
    if (hr != S_OK || done != VARIANT_TRUE)
        return false;
    // The worker disconnects, then tells the frame that the communication may go.
    if (!PumpUntil([&] { return dtm_->State() != kStateOnline && dtm_->State() != kStateGoingOffline; }) ||
        !WorkerToldAll(dtm_->Dtm(), *dtm_->Log(), u"offline"))
        return false;
    const HRESULT released = fdt->ReleaseCommunication(&done);
    log_.Note("ReleaseCommunication answered " + Answer(released, done));
    return dtm_->State() == kStateConfigured;
}

void LockWalkWorld::Release()
{
    const LONG state = dtm_->State();
    if (state >= kStateCommunicationSet && !GoOffline())
        return;
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = dtm_->As<IDtm>()->PrepareToRelease(&done);
    log_.Note("PrepareToRelease answered " + Answer(hr, done));
    frame::DispatchPendingMessages();
}

std::size_t LockWalkWorld::ViewsOpen() const { return dtm_ != nullptr ? dtm_->Settings().userInterfaces->Open().size() : 0; }

bool LockWalkWorld::Released() const { return dtm_ == nullptr || self_->State().state == kStateReleased; }

void LockWalkWorld::Dispatch()
{
    if (dtm_ == nullptr)
        return;
    frame::UserInterfaceHost& host = frame::HostOf(*dtm_);
    frame::DispatchPendingMessages();
    EXPECT_TRUE(PumpUntil([&] { return host.Closing() == 0; }));
}

void LockWalkWorld::EndLife()
{
    if (dtm_ != nullptr && !Released()) {
        log_.Step("the walk ends: PrepareToRelease");
        Act(LockStepKind::Release, 0);
        Dispatch();
        CheckInvariants();
    }
    CheckEnd();
    for (const LockStep& step : armed_)
        log_.Note("never taken: " + Describe(step));
    armed_.clear();
    self_ = nullptr;
    dtm_.reset();
}

}  // namespace k7140::test
