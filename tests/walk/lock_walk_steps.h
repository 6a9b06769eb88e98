// The steps of the walk of the data-set lock: what the user and the frame do to a DTM whose
// views and parameter documents share the frame's lock, each made at once or inside the DTM's
// next LockDataSet or UnlockDataSet, while the frame's loop runs in it.
#pragma once

#include <cstddef>
#include <string>

#include "walk/walk.h"

namespace k7140::test {

enum class LockStepKind {
    OpenIconView,
    OpenParametrization,
    OpenTableView,
    CloseView,       // the user closes one of the open views
    SetParameters,   // the frame stores a parameter document
    OtherToolTakes,  // another tool takes the free lock: the frame's OnLockDataSet
    OtherToolGivesBack,  // and gives it back: the frame's OnUnlockDataSet
    Release,         // PrepareToRelease (offline first); the walk goes on with a new DTM
};

enum class StepPlace { Now, InsideLock, InsideUnlock };

struct LockStep {
    LockStepKind kind = LockStepKind::OpenIconView;
    StepPlace place = StepPlace::Now;
    unsigned pick = 0;  // which open view a close takes
};

// The mix of steps a seed walks: the plain one, or one heavy in closes.
enum class LockStepMix { Plain, HeavyInCloses };

// The next step, given how many views are open: a close only while one is, or made inside a
// lock call, an open only while fewer than three are (each open view makes every later step
// dearer); at most one step armed at a time.
LockStep DrawLockStep(WalkRandom& random, LockStepMix mix, std::size_t viewsOpen, bool stepArmed);
std::string Describe(LockStepKind kind);
std::string Describe(const LockStep& step);

}  // namespace k7140::test
