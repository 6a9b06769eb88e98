// What every seeded walk of the DTM shares: where its seeds come from, the draws of one seed,
// and the log of the steps it took, printed when the seed fails.
//
// A walk is a parameterized test whose parameter is the seed. Without K7140_WALK_SEEDS it runs
// the few seeds CI runs; with K7140_WALK_SEEDS=N it runs seeds 0 to N-1 instead:
//   K7140_WALK_SEEDS=500 ./test_walk
// K7140_WALK_SEED=S runs seed S alone; K7140_WALK_LOG=1 prints the steps of a walk that passes
// too. A failing seed prints its steps and how to replay it alone, with the same steps on the
// same build, e.g.
//   K7140_WALK_SEED=17 ./test_walk --gtest_filter='Seeds/LockWalk.KeepsTheLockTrue/seed_17'
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace k7140::test {

// The seeds a walk runs: ciSeeds, or 0 to N-1 when K7140_WALK_SEEDS=N.
std::vector<std::uint32_t> WalkSeeds(std::initializer_list<std::uint32_t> ciSeeds);
// The test's name for a seed ("seed_17").
std::string SeedName(const ::testing::TestParamInfo<std::uint32_t>& info);

// The draws of one seed: the same seed draws the same numbers on every run of a build.
class WalkRandom {
public:
    explicit WalkRandom(std::uint32_t seed) : engine_(seed) {}
    // A number from 0 to count-1.
    unsigned Below(unsigned count) { return static_cast<unsigned>(engine_() % count); }
    bool OneIn(unsigned count) { return Below(count) == 0; }
    // One of the choices, each as likely as its weight.
    template <class T>
    const T& Weighted(const std::vector<std::pair<T, unsigned>>& choices)
    {
        unsigned total = 0;
        for (const auto& [choice, weight] : choices)
            total += weight;
        // A table that leaves nothing to draw is the walk's own fault: it says so rather than
        // dividing by zero.
        if (total == 0)
            throw std::invalid_argument("WalkRandom::Weighted: every weight of the " + std::to_string(choices.size()) +
                                        " choices is 0, so there is nothing to draw");
        unsigned drawn = Below(total);
        for (const auto& [choice, weight] : choices) {
            if (drawn < weight)
                return choice;
            drawn -= weight;
        }
        return choices.back().first;
    }

private:
    std::mt19937 engine_;
};

// The steps one walk took, numbered, with what happened inside each as indented notes; a
// broken invariant is a test failure that names the step it broke at. The log is printed when
// the walk ends with a failure, with the filter that replays its seed alone.
class StepLog {
public:
    explicit StepLog(std::uint32_t seed) : seed_(seed) {}
    ~StepLog();
    StepLog(const StepLog&) = delete;
    StepLog& operator=(const StepLog&) = delete;

    void Step(const std::string& what);
    void Note(const std::string& what);
    // A broken invariant, at the step the log is at.
    void Broken(const std::string& invariant);
    std::size_t Steps() const { return steps_; }

private:
    std::uint32_t seed_;
    std::size_t steps_ = 0;
    std::vector<std::string> lines_;
};

}  // namespace k7140::test
