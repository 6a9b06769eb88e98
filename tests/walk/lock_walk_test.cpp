// The walk of the data-set lock: from a seed, views of all three kinds opened, closed and their
// OK, Apply and Cancel pressed, parameter documents stored, another tool taking the lock (for a
// few steps) and giving it back, the frame saying the data set is free, and the DTM released
// (its question answered Yes or No; the walk going on with a new DTM), each step made at once or
// inside the DTM's next LockDataSet, UnlockDataSet or question, against a frame that keeps one
// lock per data set, fails some of the calls, answers a LockDataSet of the DTM that holds the
// lock with a refusal or (odd seeds) a grant, decides as a call comes in or after its loop, and
// may refuse a free data set now and then.
//
// After every step: the DTM's belief about the lock is the frame's; no call came that a DTM
// keeping its lock right never makes; the DTM holds the lock only while a holder wants it (an
// open view, a SetParameters running), unless its last give-back failed; a view goes without it
// only while another holder has said it locked the data set, or the frame refused or failed the
// DTM's last request and said nothing of a free data set since; no view takes input without the
// lock, and under it (no other holder having said it locked) every view takes it. A
// SetParameters answered TRUE held the lock from its grant (to a DTM that takes documents) to
// its give-back; one answered FALSE changed nothing. A PrepareToRelease that finds the DTM
// released by one made inside it answers FALSE. Inside the DTM's LockDataSet and UnlockDataSet,
// after a step armed there, and inside every UnlockDataSet, no view takes input (views closed and
// not yet let go included). At each DTM's end no lock is left with it, unless the give-back its
// release made failed, and a DTM whose release's give-back failed never gives the lock back again.
// Seeds: walk.h (K7140_WALK_SEEDS=N runs seeds 0 to N-1, K7140_WALK_SEED=S seed S alone; a
// failing seed prints its steps and how to replay it).
#include <initializer_list>

#include "walk/lock_walk_world.h"

namespace k7140::test {
namespace {

// Each step costs the DTM's views and documents their full work: a short walk over many seeds
// reaches more than a long one over few in the same time.
constexpr std::size_t kStepsPerWalk = 12;

class LockWalk : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(LockWalk, KeepsTheLockTrue)
{
    const std::uint32_t seed = GetParam();
    StepLog log(seed);
    WalkRandom random(seed);
    const LockStepMix mix = random.OneIn(2) ? LockStepMix::HeavyInCloses : LockStepMix::Plain;
    LockWalkFrame frame;
    frame.heldRequest = seed % 2 == 0 ? frame::HeldLockRequest::Refuse : frame::HeldLockRequest::Grant;
    frame.decision = random.OneIn(2) ? frame::LockDecision::AtArrival : frame::LockDecision::AfterLoop;
    frame.refusesFree = random.OneIn(2);
    LockWalkWorld world(log, random, frame);
    ASSERT_TRUE(world.StartLife());
    while (log.Steps() < kStepsPerWalk && !::testing::Test::HasFailure()) {
        world.Take(DrawLockStep(random, mix, world.Situation()));
        world.CheckInvariants();
        if (world.Released()) {
            world.EndLife();
            ASSERT_TRUE(world.StartLife());
        }
    }
    world.EndLife();
}

// Fixed walks, each a few steps against a frame whose answers they list, where no seed of 0-499
// goes.
class FixedLockWalk : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void Walk(const LockWalkFrame& frame, std::initializer_list<LockStep> steps)
    {
        StepLog log(GetParam());
        WalkRandom random(GetParam());
        LockWalkWorld world(log, random, frame);
        ASSERT_TRUE(world.StartLife());
        for (const LockStep& step : steps) {
            world.Take(step);
            world.CheckInvariants();
            if (::testing::Test::HasFailure())
                break;
            if (world.Released()) {
                world.EndLife();
                ASSERT_TRUE(world.StartLife());
            }
        }
        world.EndLife();
    }
};

// The frame refuses the TableView's request for the free data set; inside the release's
// question it says the data set is free, and grants the DTM's request that follows. The release
// gives back the lock it holds after its question, where it decided by the lock as it was
// before the question and ended with the frame holding the lock for a released DTM.
TEST_P(FixedLockWalk, AReleaseGivesBackALockGrantedDuringItsQuestion)
{
    LockWalkFrame frame;
    frame.refusedFree = {true, false};
    frame.failsCalls = false;
    Walk(frame, {{LockStepKind::OpenTableView},
                 {LockStepKind::UnlockEvent, StepPlace::InsideQuestion},
                 {LockStepKind::Release}});
}

INSTANTIATE_TEST_SUITE_P(Fixed, FixedLockWalk, ::testing::Values(0u), SeedName);

// CI seeds: together they fail with any one of the lock's mends undone that a seed of 0-199 meets.
INSTANTIATE_TEST_SUITE_P(Seeds, LockWalk, ::testing::ValuesIn(WalkSeeds({1, 4, 5, 8, 12, 97})), SeedName);

}  // namespace
}  // namespace k7140::test
