// The walk of the data-set lock: from a seed, views of all three kinds opened and closed,
// parameter documents stored, another tool taking and giving back the lock, and the DTM
// released (the walk going on with a new one), each step made at once or inside the DTM's next
// LockDataSet or UnlockDataSet, against a frame that keeps one lock per data set, fails some of
// the calls, and answers a LockDataSet of the DTM that holds the lock with a refusal or, on
// odd seeds, a grant. After every step the DTM's belief about the lock is the frame's, no call
// came that a DTM keeping its lock right never makes, and no open view edits without the lock;
// at each DTM's end no lock is left with it unless its last give-back failed.
// Seeds: walk.h (K7140_WALK_SEEDS=N runs seeds 0 to N-1, K7140_WALK_SEED=S seed S alone; a
// failing seed prints its steps and how to replay it).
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
    const frame::HeldLockRequest heldRequest =
        seed % 2 == 0 ? frame::HeldLockRequest::Refuse : frame::HeldLockRequest::Grant;
    LockWalkWorld world(log, random, heldRequest);
    ASSERT_TRUE(world.StartLife());
    while (log.Steps() < kStepsPerWalk && !::testing::Test::HasFailure()) {
        world.Take(DrawLockStep(random, mix, world.ViewsOpen(), world.StepArmed()));
        world.CheckInvariants();
        if (world.Released()) {
            world.EndLife();
            ASSERT_TRUE(world.StartLife());
        }
    }
    world.EndLife();
}

// CI's seeds: each meets, at its fourth step, a DTM that asks for the lock while its give-back
// is on its way, 10 with a frame that refuses its holder's request, 5 with one that grants it.
INSTANTIATE_TEST_SUITE_P(Seeds, LockWalk, ::testing::ValuesIn(WalkSeeds({5, 10})), SeedName);

}  // namespace
}  // namespace k7140::test
