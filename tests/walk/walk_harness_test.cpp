// The walks' harness: a mistyped seed variable stops the run with a message naming it, where it
// once ran other seeds in silence; a table of draws whose weights are all 0 says so.
#include <cstdlib>
#include <string>

#include "support/seed_sweep.h"
#include "walk/walk.h"

namespace k7140::test {
namespace {

constexpr char kVariable[] = "K7140_WALK_HARNESS_TEST_SEED";
// Spelled out, not built from kVariable: g++ 12 at -O2 takes a string built from a char array
// plus a literal for an out-of-bounds copy (-Warray-bounds).
constexpr char kVariableMessage[] = "K7140_WALK_HARNESS_TEST_SEED=.* is not a whole number";

TEST(WalkHarnessDeathTest, AnythingButAWholeNumberStopsTheRunNamingTheVariable)
{
    for (const char* text : {"17a", "x", "", "-1", " 17", "1.5", "4294967296"}) {
        SCOPED_TRACE(text);
        setenv(kVariable, text, 1);
        EXPECT_EXIT(WholeNumberVariable(kVariable), ::testing::ExitedWithCode(EXIT_FAILURE),
                    kVariableMessage);
    }
    unsetenv(kVariable);
}

TEST(WalkHarness, AWholeNumberIsReadAsItIs)
{
    setenv(kVariable, "17", 1);
    EXPECT_EQ(WholeNumberVariable(kVariable), 17u);
    EXPECT_EQ(SweepSeedCount(kVariable), 17u);
    setenv(kVariable, "4294967295", 1);
    EXPECT_EQ(WholeNumberVariable(kVariable), 4294967295u);
    unsetenv(kVariable);
    EXPECT_EQ(WholeNumberVariable(kVariable), std::nullopt);
    EXPECT_EQ(SweepSeedCount(kVariable), 0u) << "not set: the CI seeds";
}

TEST(WalkHarness, DrawsWhoseWeightsAreAllZeroFailWithAMessage)
{
    WalkRandom random(3);
    const std::vector<std::pair<int, unsigned>> none{{1, 0}, {2, 0}};
    EXPECT_THROW(random.Weighted(none), std::invalid_argument);
    const std::vector<std::pair<int, unsigned>> one{{1, 0}, {2, 4}};
    EXPECT_EQ(random.Weighted(one), 2);
}

}  // namespace
}  // namespace k7140::test
