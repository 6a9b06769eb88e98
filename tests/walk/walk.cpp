#include "walk/walk.h"

#include <cstdio>
#include <optional>

#include "support/seed_sweep.h"

namespace k7140::test {

std::vector<std::uint32_t> WalkSeeds(std::initializer_list<std::uint32_t> ciSeeds)
{
    if (const std::optional<std::uint32_t> one = WholeNumberVariable("K7140_WALK_SEED"))
        return {*one};
    const unsigned sweep = SweepSeedCount("K7140_WALK_SEEDS");
    if (sweep == 0)
        return ciSeeds;
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t seed = 0; seed < sweep; ++seed)
        seeds.push_back(seed);
    return seeds;
}

std::string SeedName(const ::testing::TestParamInfo<std::uint32_t>& info)
{
    return "seed_" + std::to_string(info.param);
}

StepLog::~StepLog()
{
    // K7140_WALK_LOG=1 prints the log of a walk that passed too: what a seed reaches.
    if (!::testing::Test::HasFailure() && WholeNumberVariable("K7140_WALK_LOG").value_or(0) == 0)
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string text = "The walk of seed " + std::to_string(seed_) + ", " + std::to_string(steps_) + " steps:\n";
    for (const std::string& line : lines_)
        text += line + "\n";
    if (test != nullptr)
        text += "Replay it alone: K7140_WALK_SEED=" + std::to_string(seed_) + " test_walk --gtest_filter='" +
                std::string(test->test_suite_name()) + "." + test->name() + "'\n";
    std::fputs(text.c_str(), stdout);
}

void StepLog::Step(const std::string& what)
{
    ++steps_;
    lines_.push_back(std::to_string(steps_) + ". " + what);
}

void StepLog::Note(const std::string& what) { lines_.push_back("     " + what); }

void StepLog::Broken(const std::string& invariant)
{
    lines_.push_back("   ! " + invariant);
    ADD_FAILURE() << "step " << steps_ << " of seed " << seed_ << ": " << invariant;
}

}  // namespace k7140::test
