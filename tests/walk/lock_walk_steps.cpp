#include "walk/lock_walk_steps.h"

#include <utility>
#include <vector>

namespace k7140::test {

LockStep DrawLockStep(WalkRandom& random, LockStepMix mix, std::size_t viewsOpen, bool stepArmed)
{
    const std::vector<std::pair<StepPlace, unsigned>> places = {
        {StepPlace::Now, 2}, {StepPlace::InsideLock, stepArmed ? 0u : 1u}, {StepPlace::InsideUnlock, stepArmed ? 0u : 1u}};
    LockStep step;
    step.place = random.Weighted(places);
    const bool now = step.place == StepPlace::Now;
    const unsigned closes = now && viewsOpen == 0 ? 0 : mix == LockStepMix::HeavyInCloses ? 8 : 3;
    const unsigned opens = now && viewsOpen >= 3 ? 0 : 2;
    const std::vector<std::pair<LockStepKind, unsigned>> kinds = {
        {LockStepKind::OpenIconView, opens},   {LockStepKind::OpenParametrization, opens},
        {LockStepKind::OpenTableView, opens},  {LockStepKind::CloseView, closes},
        {LockStepKind::SetParameters, 2},      {LockStepKind::OtherToolTakes, 1},
        {LockStepKind::OtherToolGivesBack, 1}, {LockStepKind::Release, 1},
    };
    step.kind = random.Weighted(kinds);
    step.pick = random.Below(4);
    return step;
}

std::string Describe(LockStepKind kind)
{
    switch (kind) {
    case LockStepKind::OpenIconView:
        return "open an IconView";
    case LockStepKind::OpenParametrization:
        return "open a Parametrization view";
    case LockStepKind::OpenTableView:
        return "open a TableView";
    case LockStepKind::CloseView:
        return "close a view";
    case LockStepKind::SetParameters:
        return "SetParameters";
    case LockStepKind::OtherToolTakes:
        return "another tool takes the lock (OnLockDataSet)";
    case LockStepKind::OtherToolGivesBack:
        return "another tool gives the lock back (OnUnlockDataSet)";
    case LockStepKind::Release:
        return "PrepareToRelease";
    }
    return "?";
}

std::string Describe(const LockStep& step)
{
    std::string text = Describe(step.kind);
    if (step.kind == LockStepKind::CloseView)
        text += " (pick " + std::to_string(step.pick) + ")";
    switch (step.place) {
    case StepPlace::Now:
        break;
    case StepPlace::InsideLock:
        text += ", inside the DTM's next LockDataSet";
        break;
    case StepPlace::InsideUnlock:
        text += ", inside the DTM's next UnlockDataSet";
        break;
    }
    return text;
}

}  // namespace k7140::test
