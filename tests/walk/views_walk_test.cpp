// The walk of the views: from a seed, the user chooses in the channel and target-mode rows of
// the Parametrization view of the online transmitter, switches pages, presses Apply, OK and
// Close and answers its question, while the frame stores the measurement type through a
// TableView, brings documents that change the measurement type or the target mode, and closes
// the view; each step made at once or inside the DTM's next callback of a kind, the
// dispatching frame's loop running there. After every step no choice of the user's is lost in
// silence; at the end the frame closes the view, answered Yes, and the DTM holds what the view
// still showed.
// Seeds: walk.h (K7140_WALK_SEEDS=N runs seeds 0 to N-1, K7140_WALK_SEED=S seed S alone; a
// failing seed prints its steps and how to replay it).
#include "walk/views_walk_world.h"

namespace k7140::test {
namespace {

constexpr std::size_t kStepsPerWalk = 16;

TEST_P(ViewsWalk, LosesNoChoiceInSilence)
{
    Take(ViewsStep{ViewsStepKind::OpenView});
    while (log_->Steps() < kStepsPerWalk && !::testing::Test::HasFailure()) {
        Take(DrawViewsStep(*random_, ViewShown(), StepArmed()));
        CheckChoices();
    }
    End();
}

// CI's seeds: in 0 the TableView stores a measurement type whose channel list lacks the channel
// the user chose and has not applied (a list that dropped the waiting choice left an empty box
// marked modified); 1 is a second walk of its own.
INSTANTIATE_TEST_SUITE_P(Seeds, ViewsWalk, ::testing::ValuesIn(WalkSeeds({0, 1})), SeedName);

}  // namespace
}  // namespace k7140::test
