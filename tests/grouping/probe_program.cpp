// The test program check_group_runs.cmake runs in groups of its own, apart from the test run:
// one group must fail, and its failure is what that check looks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace k7140::test {
namespace {

// The second test ends the process with status 0, as a stray exit(0) in the code under test
// would: the group fails, naming it, though the process's status says it succeeded.
TEST(EndsTheProcess, First) { SUCCEED(); }

TEST(EndsTheProcess, SecondExitsWithStatusZero) { std::exit(EXIT_SUCCESS); }

TEST(EndsTheProcess, ThirdNeverRuns) { SUCCEED(); }

// A group whose tests all ran passes: a test skipped or disabled counts as run, and a death
// test's child may end on purpose with the status it was given.
TEST(RunsToTheEnd, Passes) { SUCCEED(); }

TEST(RunsToTheEnd, IsSkipped) { GTEST_SKIP() << "skipped on purpose"; }

TEST(RunsToTheEnd, DISABLED_NeverRuns) { FAIL() << "a disabled test ran"; }

TEST(RunsToTheEnd, ADeathTestsChildEndsWithItsOwnStatus)
{
    EXPECT_EXIT(std::exit(EXIT_SUCCESS), ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

TEST(RunsToTheEnd, AThreadSafeDeathTestsChildToo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(EXIT_SUCCESS), ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

// Parameters whose descriptions hold brackets that do not pair: each of the six runs.
class Described : public ::testing::TestWithParam<std::string> {};

TEST_P(Described, Runs) { SUCCEED() << GetParam(); }

INSTANTIATE_TEST_SUITE_P(Brackets, Described, ::testing::Values("plain", "a[b", "c", "d", "e]f", "g"));

}  // namespace
}  // namespace k7140::test
