// What the walk of the data-set lock acts on: the registered module's DTM, one after another
// (each released by a step), configured and online or not as the seed draws it, with the
// frame's views hosted and the frame's lock kept by its model. Steps are taken at once or armed
// for the DTM's next LockDataSet or UnlockDataSet, where the model's frame runs them before it
// answers, or for its next question to the user (the frame's UserDialog, armed through the
// frame's atCall).
//
// A view that counts for the lock takes input while the DTM holds the lock: the walk looks for
// a control the user can type into or choose in, and names one for each kind of view:
// - the IconView: a line of its shown page's grid marked editable (the first group's first
//   page, as it opens);
// - the TableView: a line of its grid marked editable; as it opens, the user selects the group
//   Table_Main_Specialist\Table2_s_Identification\Tab3_s_id_operation_unit (the tag
//   description and the description, both editable);
// - the Parametrization view: its OK button, enabled exactly while the view may store. It edits
//   online only: offline it is not looked at. (It shows no page until the user picks one.)
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"
#include "lib/configured_dtm.h"
#include "lib/frame_lock_model.h"
#include "lib/frame_session.h"
#include "lib/user_interface_host.h"
#include "walk/lock_walk_steps.h"
#include "walk/walk.h"

namespace k7140::test {

// The frame a seed walks against.
struct LockWalkFrame {
    frame::HeldLockRequest heldRequest = frame::HeldLockRequest::Refuse;
    frame::LockDecision decision = frame::LockDecision::AfterLoop;
    bool refusesFree = false;  // now and then refuses a free data set, with no OnLockDataSet
    // A fixed walk's frame: its answers to the DTM's requests for a free data set, in order
    // (true: refused), granted once they are used up; and whether it fails some of the calls.
    std::vector<bool> refusedFree;
    bool failsCalls = true;
};
std::string Describe(const LockWalkFrame& frame);

class LockWalkWorld {
public:
    // One frame for the whole walk.
    LockWalkWorld(StepLog& log, WalkRandom& random, const LockWalkFrame& frame);
    ~LockWalkWorld();
    LockWalkWorld(const LockWalkWorld&) = delete;
    LockWalkWorld& operator=(const LockWalkWorld&) = delete;

    // A new DTM, configured and, when the seed draws it, online with the device checked.
    // False when it could not be made so.
    bool StartLife();
    // The step, at once or armed for the DTM's next call of its kind; then what the frame's
    // loop owes it is done (views closed are let go, the worker's notices delivered).
    void Take(const LockStep& step);
    // The DTM was released by a step: the walk goes on with a new one once the end is checked.
    bool Released() const;
    void EndLife();
    LockWalkSituation Situation() const;

    // After every step: the DTM's belief about the lock is the frame's, the frame saw no call a
    // DTM keeping its lock right never makes, the DTM holds the lock only while a holder wants
    // it and a holder goes without only while the frame has said why, no view takes input
    // without the lock and every view does under it.
    void CheckInvariants();
    // When the DTM is gone: no lock left with it, unless the give-back its release made failed.
    void CheckEnd();

private:
    void Act(const LockStep& step);
    void RunArmed(StepPlace place);
    void OpenView(LockStepKind kind);
    void CloseView(unsigned pick);
    void PressButton(unsigned pick);
    void StoreDocument();
    void OtherToolTakes();
    void OtherToolGivesBack();
    void TellUnlocked(const char* why);
    void Release(bool answerNo);
    bool GoOffline();
    // The frame's loop: every pending message dispatched, the views closed let go.
    void Dispatch();
    void CheckFaults();
    // Inside the DTM's LockDataSet or UnlockDataSet after a step armed there, and inside every
    // UnlockDataSet before it.
    void CheckInsideCall(frame::LockCall call);
    // Inside the frame's OnEndTransaction of a PrepareToRelease of the walk's.
    void CheckAtTheReleasesAuditEnd();
    bool HolderWants() const;
    // A step armed inside the DTM's next LockDataSet, or taken inside the one on its way, has
    // the frame say that the data set is free.
    bool FreedInsideRequest() const;
    // A release or a view's open armed inside the DTM's next UnlockDataSet, or made inside the
    // one on its way.
    bool MetInsideGiveBack() const;
    // The open views' controls taking input, and those of views closed and not yet let go.
    std::vector<std::string> ViewsTakingInput(bool closingToo);
    std::vector<std::string> ControlsTakingInputOf(const frame::HostedUserInterface& view);
    std::vector<std::string> ViewsTakingNoInput();
    std::u16string TagValue() const;
    std::u16string DocumentWithTag(const std::u16string& tag) const;
    const std::u16string& Tag() const { return tag_; }

    StepLog& log_;
    WalkRandom& random_;
    LockWalkFrame frame_;
    frame::FrameSession session_;
    std::shared_ptr<frame::FrameLockModel> model_;
    std::unique_ptr<frame::ConfiguredDtm> dtm_;
    Quortex_6620_Revision_2* self_ = nullptr;
    std::u16string tag_;
    std::u16string document_;
    bool online_ = false;
    bool channelMade_ = false;
    unsigned lives_ = 0;
    unsigned documents_ = 0;
    std::vector<LockStep> armed_;
    // The walk's SetParameters calls running, innermost last: whether the lock was granted
    // during one to a DTM that had left the states that take a document.
    std::vector<bool> grantedUnconfigured_;
    // The walk's PrepareToRelease calls running, innermost last: whether one made inside it
    // released the DTM.
    std::vector<bool> releasedInside_;
    unsigned otherToolSteps_ = 0;  // the steps the other tool still keeps its lock
    bool freedInsideRequest_ = false;  // a step inside the LockDataSet on its way freed the data set
    bool metInsideGiveBack_ = false;  // a release was made or a view opened inside the UnlockDataSet on its way
    std::size_t freeRequests_ = 0;    // the requests for a free data set the frame has answered
};

}  // namespace k7140::test
