// What holds after every step of the walk of the data-set lock, inside the DTM's calls to the
// frame after a step armed there, and at each DTM's end.
#include <string>

#include "integration/controls_taking_input.h"
#include "lib/user_interface_host.h"
#include "platform/automation/code_page.h"
#include "lib/view_controls.h"
#include "resources/view_resources.h"
#include "walk/lock_walk_world.h"

namespace k7140::test {
namespace {

constexpr LONG kStateOnline = 12;

bool DtmHoldsTheLock(const DtmMembers& m) { return m.dataSetLock == DataSetLock::Held; }

std::string First(const std::vector<std::string>& found)
{
    return found.front() + (found.size() > 1 ? " and " + std::to_string(found.size() - 1) + " more" : "");
}

constexpr char kParametrizationOk[] = "OK enabled";

bool IsParametrization(const frame::HostedUserInterface& view)
{
    return view.progId.find(u"Parametrization") != std::u16string::npos;
}

// The control the walk's header names for each kind of view: a grid line marked editable, or
// (the Parametrization view) its OK button enabled.
bool IsNamedControl(const frame::HostedUserInterface& view, const std::string& control)
{
    return IsParametrization(view) ? control == kParametrizationOk : control.rfind("grid line ", 0) == 0;
}

}  // namespace

std::vector<std::string> LockWalkWorld::ControlsTakingInputOf(const frame::HostedUserInterface& view)
{
    std::vector<std::string> taking = ControlsTakingInput(view.control.Get());
    HWND window = frame::WindowOf(view.control.Get());
    HWND ok = window != nullptr && IsParametrization(view) ? GetDlgItem(window, kViewOkId) : nullptr;
    if (ok != nullptr && IsWindowVisible(ok) && IsWindowEnabled(ok))
        taking.push_back(kParametrizationOk);
    return taking;
}

std::vector<std::string> LockWalkWorld::ViewsTakingInput(bool closingToo)
{
    std::vector<std::string> taking;
    const frame::UserInterfaceHost& host = frame::HostOf(*dtm_);
    const auto look = [&](const std::vector<frame::HostedUserInterface>& views, const char* which) {
        for (std::size_t i = 0; i < views.size(); ++i)
            for (const std::string& control : ControlsTakingInputOf(views[i]))
                taking.push_back(which + std::to_string(i + 1) + " (" + WideToUtf8(views[i].progId) + "): " + control);
    };
    look(host.Open(), "view ");
    if (closingToo)
        look(host.ClosingViews(), "closed view ");
    return taking;
}

// The open views that count for the lock and should take input under it, but have none of the
// controls the walk's header names for their kind taking it.
std::vector<std::string> LockWalkWorld::ViewsTakingNoInput()
{
    std::vector<std::string> without;
    const bool online = dtm_->State() == kStateOnline;
    const auto& open = frame::HostOf(*dtm_).Open();
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (IsParametrization(open[i]) && !online)
            continue;  // it edits online only
        const std::vector<std::string> controls = ControlsTakingInputOf(open[i]);
        if (std::none_of(controls.begin(), controls.end(),
                         [&](const std::string& control) { return IsNamedControl(open[i], control); }))
            without.push_back("view " + std::to_string(i + 1) + " (" + WideToUtf8(open[i].progId) + ")");
    }
    return without;
}

// A holder wants the lock, as the walk knows it: a view of a DTM not released is open (each
// counts), or a SetParameters of the walk's runs.
bool LockWalkWorld::HolderWants() const
{
    return !grantedUnconfigured_.empty() || (!Released() && !frame::HostOf(*dtm_).Open().empty());
}

void LockWalkWorld::CheckFaults()
{
    for (const std::string& fault : model_->TakeFaults())
        log_.Broken(fault);
}

void LockWalkWorld::CheckInsideCall(frame::LockCall call)
{
    CheckFaults();
    if (dtm_ == nullptr)
        return;
    // Views closed and not yet let go count too: one the release closed is still the DTM's.
    const std::vector<std::string> taking = ViewsTakingInput(true);
    if (!taking.empty())
        log_.Broken(std::string("a view takes input while the DTM's ") + frame::LockCallName(call) +
                    " is on its way: " + First(taking));
}

// The release gives back the lock before it ends the audit transaction: when that ends, the
// lock is no longer the DTM's, unless its give-back failed there, or a call of the DTM's is on
// its way (the release came inside it, and the call settles the lock once answered).
void LockWalkWorld::CheckAtTheReleasesAuditEnd()
{
    if (model_->CallOnItsWay() || model_->Holder(Tag()) != frame::LockHolder::Dtm ||
        model_->LastGiveBackFailedAtRelease(Tag()))
        return;
    log_.Broken("the release ends the audit transaction while the frame holds the lock for the DTM");
}

void LockWalkWorld::CheckInvariants()
{
    CheckFaults();
    if (dtm_ == nullptr)
        return;
    const bool believed = DtmHoldsTheLock(self_->State());
    const frame::LockHolder holder = model_->Holder(Tag());
    if (believed != (holder == frame::LockHolder::Dtm))
        log_.Broken(std::string("the DTM believes it ") + (believed ? "holds" : "does not hold") +
                    " the lock, which the frame has held by " + frame::LockHolderName(holder));
    const bool wanted = HolderWants();
    if (holder == frame::LockHolder::Dtm && !wanted && !model_->LastGiveBackFailed(Tag()))
        log_.Broken("the DTM holds the lock that no holder wants, and its last give-back did not fail");
    if (holder != frame::LockHolder::Dtm && wanted && !model_->LockedByAnother(Tag()) &&
        !model_->LastRequestRefused(Tag()))
        log_.Broken(std::string("a view wants the lock, which the frame has held by ") + frame::LockHolderName(holder) +
                    ", though no other holder has said it locked the data set and the frame did not refuse or fail "
                    "the DTM's last request since the last unlock event");
    if (holder != frame::LockHolder::Dtm) {
        const std::vector<std::string> taking = ViewsTakingInput(false);
        if (!taking.empty())
            log_.Broken("a view takes input while the frame holds the lock for " + std::string(frame::LockHolderName(holder)) +
                        ": " + First(taking));
        return;
    }
    if (model_->LockedByAnother(Tag()) || Released())
        return;
    const std::vector<std::string> without = ViewsTakingNoInput();
    if (!without.empty())
        log_.Broken("the DTM holds the lock, and a view takes no input: " + First(without));
}

void LockWalkWorld::CheckEnd()
{
    CheckFaults();
    if (model_->Holder(Tag()) == frame::LockHolder::Dtm && !model_->LastGiveBackFailedAtRelease(Tag()))
        log_.Broken(std::string("the DTM is gone and the frame holds the lock for it, though ") +
                    (model_->LastGiveBackFailed(Tag()) ? "the give-back that failed was not made at the release"
                                                       : "its last give-back did not fail"));
    if (dtm_ != nullptr && dtm_->Log()->CallsOf("OnPreparedToRelease").size() > 1)
        log_.Broken("the frame was told " + std::to_string(dtm_->Log()->CallsOf("OnPreparedToRelease").size()) +
                    " times that the DTM is prepared to be released");
}

}  // namespace k7140::test
