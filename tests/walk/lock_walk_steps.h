// The steps of the walk of the data-set lock: what the user and the frame do to a DTM whose
// views and parameter documents share the frame's lock, each made at once or inside the DTM's
// next LockDataSet, UnlockDataSet or question to the user (UserDialog), while the frame's loop
// runs in it.
#pragma once

#include <cstddef>
#include <string>

#include "walk/walk.h"

namespace k7140::test {

enum class LockStepKind {
    OpenIconView,
    OpenParametrization,
    OpenTableView,
    CloseView,           // the user closes one of the open views' windows (the frame's close)
    PressButton,         // the user presses OK, Apply or Cancel (the IconView's Close) in a view
    SetParameters,       // the frame stores a parameter document whose tag differs from the DTM's
    OtherToolTakes,      // another tool takes the free lock and keeps it a few steps: OnLockDataSet
    OtherToolGivesBack,  // and gives it back: OnUnlockDataSet
    OtherToolTakesAndGivesBack,  // both in one go
    UnlockEvent,         // the frame says the data set is free (OnUnlockDataSet), no other tool holding it
    Release,             // PrepareToRelease (offline first); the walk goes on with a new DTM
};

enum class StepPlace { Now, InsideLock, InsideUnlock, InsideQuestion };

struct LockStep {
    LockStepKind kind = LockStepKind::OpenIconView;
    StepPlace place = StepPlace::Now;
    unsigned pick = 0;      // which open view a close or a press takes, and which button
    bool answerNo = false;  // a release's question is answered No
};

// The mix of steps a seed walks: the plain one, or one heavy in closes.
enum class LockStepMix { Plain, HeavyInCloses };

// What the next step is drawn for.
struct LockWalkSituation {
    std::size_t viewsOpen = 0;
    bool stepArmed = false;
    bool otherToolHolds = false;
    bool otherToolMayGiveBack = false;  // it has kept the lock as many steps as it meant to
};

// The next step: a close or a press only while a view is open, or made inside a call; an open
// only while fewer than three are (each open view makes every later step dearer); a question's
// step only while a view is open to ask about; the other tool gives back only once it has kept
// the lock its steps; at most one step armed at a time.
LockStep DrawLockStep(WalkRandom& random, LockStepMix mix, const LockWalkSituation& situation);
std::string Describe(LockStepKind kind);
std::string Describe(const LockStep& step);

}  // namespace k7140::test
