// What the walk of the data-set lock acts on: the registered module's DTM, one after another
// (each released by a step), configured and online or not as the seed draws it, with the
// frame's views hosted and the frame's lock kept by its model. Steps are taken at once or armed
// for the DTM's next LockDataSet or UnlockDataSet, where the model's frame runs them before it
// answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"
#include "lib/configured_dtm.h"
#include "lib/frame_lock_model.h"
#include "lib/frame_session.h"
#include "walk/lock_walk_steps.h"
#include "walk/walk.h"

namespace k7140::test {

class LockWalkWorld {
public:
    // One frame for the whole walk: its lock of a held data set refused or granted again.
    LockWalkWorld(StepLog& log, WalkRandom& random, frame::HeldLockRequest heldRequest);
    ~LockWalkWorld();
    LockWalkWorld(const LockWalkWorld&) = delete;
    LockWalkWorld& operator=(const LockWalkWorld&) = delete;

    // A new DTM, configured and, when the seed draws it, online with the device checked.
    // False when it could not be made so.
    bool StartLife();
    // The step, at once or armed for the DTM's next lock call of its kind; then what the
    // frame's loop owes it is done (views closed are let go, the worker's notices delivered).
    void Take(const LockStep& step);
    // The DTM was released by a step: the walk goes on with a new one once the end is checked.
    bool Released() const;
    void EndLife();
    std::size_t ViewsOpen() const;
    bool StepArmed() const { return !armed_.empty(); }

    // After every step: the DTM's belief about the lock is the frame's, the frame saw no call a
    // DTM keeping its lock right never makes, and no open view edits without the lock.
    void CheckInvariants();
    // When the DTM is gone: no lock left with it, unless its last give-back failed.
    void CheckEnd();

private:
    void Act(LockStepKind kind, unsigned pick);
    void RunArmed(frame::LockCall call);
    void OpenView(LockStepKind kind);
    void CloseView(unsigned pick);
    void StoreDocument();
    void TellLockEvent(bool taken);
    void Release();
    bool GoOffline();
    // The frame's loop: every pending message dispatched, the views closed let go.
    void Dispatch();
    std::vector<std::string> ViewsEditingWithoutTheLock();
    const std::u16string& Tag() const { return tag_; }

    StepLog& log_;
    WalkRandom& random_;
    frame::FrameSession session_;
    std::shared_ptr<frame::FrameLockModel> model_;
    std::unique_ptr<frame::ConfiguredDtm> dtm_;
    Quortex_6620_Revision_2* self_ = nullptr;
    std::u16string tag_;
    std::u16string document_;
    bool online_ = false;
    bool channelMade_ = false;
    unsigned lives_ = 0;
    std::vector<LockStep> armed_;
};

}  // namespace k7140::test
