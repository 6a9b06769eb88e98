/*
 * Draws one random step of the lock walk, with weights set by the current situation, and turns a
 * step into the text the step log prints. DrawLockStep picks where the step is made, then its
 * kind, then its pick and, for a release, its answer. Describe builds on the kind's text.
 */
#include "walk/lock_walk_steps.h"

#include <utility>
#include <vector>

namespace k7140::test {

LockStep DrawLockStep(WalkRandom& random, LockStepMix mix, const LockWalkSituation& situation)
{
    // With a step already armed, every place but Now weighs zero. Example: nothing armed and a
    // view open give Now, InsideLock, InsideUnlock and InsideQuestion the weights 3, 2, 1 and 1,
    // so Now comes 3 times in 7.
    const unsigned arming = situation.stepArmed ? 0u : 1u;
    const std::vector<std::pair<StepPlace, unsigned>> places = {
        {StepPlace::Now, 3},
        {StepPlace::InsideLock, 2 * arming},
        {StepPlace::InsideUnlock, arming},
        {StepPlace::InsideQuestion, situation.viewsOpen > 0 ? arming : 0u},
    };
    LockStep step;
    step.place = random.Weighted(places);
    const bool now = step.place == StepPlace::Now;
    // A close or a press made now with no view open would find nothing, so both weigh zero. Made
    // inside a call, they keep their weights.
    const bool noView = now && situation.viewsOpen == 0;
    const unsigned closes = noView ? 0 : mix == LockStepMix::HeavyInCloses ? 8 : 3;
    const unsigned presses = noView ? 0 : 2;
    const unsigned opens = now && situation.viewsOpen >= 3 ? 0 : 2;
    // Armed, a step of the other tool's meets the lock as it is then.
    const unsigned takes = now && situation.otherToolHolds ? 0 : 1;
    // An armed give-back always weighs 1. Made now, it weighs 4 only while the other tool holds
    // the lock and has kept it its steps, and zero otherwise.
    const unsigned givesBack = !now ? 1 : !situation.otherToolHolds ? 0 : situation.otherToolMayGiveBack ? 4 : 0;
    // Inside the DTM's LockDataSet the frame says most often that the data set is free: an
    // unlock heard while the request is on its way is acted on only once the call returns.
    const bool insideLock = step.place == StepPlace::InsideLock;
    // SetParameters weighs at least 2 in every case, so these weights never all come to zero.
    const std::vector<std::pair<LockStepKind, unsigned>> kinds = {
        {LockStepKind::OpenIconView, opens},
        {LockStepKind::OpenParametrization, opens},
        {LockStepKind::OpenTableView, opens},
        {LockStepKind::CloseView, closes},
        {LockStepKind::PressButton, presses},
        {LockStepKind::SetParameters, now ? 3u : 2u},
        {LockStepKind::OtherToolTakes, takes},
        {LockStepKind::OtherToolGivesBack, givesBack},
        {LockStepKind::OtherToolTakesAndGivesBack, now ? 1u : insideLock ? 4u : 2u},
        {LockStepKind::UnlockEvent, now ? 1u : insideLock ? 8u : 2u},
        // Inside the DTM's UnlockDataSet a release finds the give-back on its way, which the
        // frame then fails more often: the release owes a give-back of its own.
        {LockStepKind::Release, now ? 1u : step.place == StepPlace::InsideUnlock ? 6u : 2u},
    };
    step.kind = random.Weighted(kinds);
    step.pick = random.Below(12);
    // OneIn is drawn only for a release, so how many draws a step takes depends on its kind.
    step.answerNo = step.kind == LockStepKind::Release && random.OneIn(3);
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
    case LockStepKind::PressButton:
        return "press a button in a view";
    case LockStepKind::SetParameters:
        return "SetParameters";
    case LockStepKind::OtherToolTakes:
        return "another tool takes the lock (OnLockDataSet)";
    case LockStepKind::OtherToolGivesBack:
        return "another tool gives the lock back (OnUnlockDataSet)";
    case LockStepKind::OtherToolTakesAndGivesBack:
        return "another tool takes the lock and gives it back (OnLockDataSet, OnUnlockDataSet)";
    case LockStepKind::UnlockEvent:
        return "the frame says the data set is free (OnUnlockDataSet)";
    case LockStepKind::Release:
        return "PrepareToRelease";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "?";
}

std::string Describe(const LockStep& step)
{
    std::string text = Describe(step.kind);
    // Only closes and presses use the pick, so only they show it.
    if (step.kind == LockStepKind::CloseView || step.kind == LockStepKind::PressButton)
        text += " (pick " + std::to_string(step.pick) + ")";
    if (step.kind == LockStepKind::Release)
        text += step.answerNo ? ", its question answered No" : ", its question answered Yes";
    switch (step.place) {
    case StepPlace::Now:
        break;
    case StepPlace::InsideLock:
        text += ", inside the DTM's next LockDataSet";
        break;
    case StepPlace::InsideUnlock:
        text += ", inside the DTM's next UnlockDataSet";
        break;
    case StepPlace::InsideQuestion:
        text += ", inside the DTM's next question (UserDialog)";
        break;
    }
    return text;
}

}  // namespace k7140::test
