// The walk of the views: from a seed, the user chooses in the channel and target-mode rows of
// the Parametrization view of the online transmitter, switches pages, presses Apply, OK and
// Close and answers its question, while the frame stores the measurement type through a
// TableView, brings documents that change the measurement type or the target mode, and closes
// the view; in the second walk the user also types valid and invalid values in a row of the
// IconView and of the TableView, switches the IconView's groups and presses their buttons, and
// the frame closes them; each step made at once or inside the DTM's next callback of a kind, the
// dispatching frame's loop running there. After every step no choice of the user's is lost in
// silence; at the end the frame closes the view, answered Yes, and the DTM holds what the view
// still showed.
// Seeds: walk.h (K7140_WALK_SEEDS=N runs seeds 0 to N-1, K7140_WALK_SEED=S seed S alone; a
// failing seed prints its steps and how to replay it).
#include <initializer_list>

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

// Fixed walks, each a few steps that end where a close once dropped a choice in silence. The
// parameter only names the walk in the log.
class FixedViewsWalk : public ViewsWalk {
protected:
    void Walk(std::initializer_list<ViewsStep> steps)
    {
        for (const ViewsStep& step : steps) {
            Take(step);
            CheckChoices();
            if (::testing::Test::HasFailure())
                return;
        }
        End();
    }
};

// OK keeps the view open over another channel chosen while it writes the first; the frame's
// close then asks and stores it, where it took OK's close as still going on.
TEST_P(FixedViewsWalk, FramesCloseAfterAnOkKeptOpenAsks)
{
    using enum ViewsStepKind;
    Walk({{OpenView},
          {ChooseChannel},
          {ChooseChannel, ViewsStepPlace::InsideSaveRequest, Answer::Yes, 1},
          {Ok},
          {FrameCloses, ViewsStepPlace::Now, Answer::Yes}});
    EXPECT_EQ(Log()->CallsOf("UserDialog").size(), 1u) << "the frame's close is the one question";
}

// One OK writes the target mode first, which makes the channel chosen with it read-only: the
// channel is shown refused and the view stays open, where OK closed over it.
TEST_P(FixedViewsWalk, OkShowsAChannelItsModeLockedRefused)
{
    using enum ViewsStepKind;
    Walk({{OpenView}, {ChooseChannel}, {ChooseMode}, {Ok}});
}

// The same, the user typing valid and invalid values in a row of the IconView and of the
// TableView too, switching the IconView's groups and pressing their buttons.
TEST_P(ViewsWalk, LosesNoEntryInSilence)
{
    Take(ViewsStep{ViewsStepKind::OpenView});
    while (log_->Steps() < kStepsPerWalk && !::testing::Test::HasFailure()) {
        Take(DrawViewsStep(*random_, ViewShown(), StepArmed(), GridViews()));
        CheckChoices();
    }
    End();
}

INSTANTIATE_TEST_SUITE_P(Fixed, FixedViewsWalk, ::testing::Values(0u), SeedName);

// CI's seeds: in 0 the TableView stores a measurement type whose channel list lacks the channel
// the user chose and has not applied (a list that dropped the waiting choice left an empty box
// marked modified); 1 is a second walk of its own.
INSTANTIATE_TEST_SUITE_P(Seeds, ViewsWalk, ::testing::ValuesIn(WalkSeeds({0, 1})), SeedName);

}  // namespace
}  // namespace k7140::test
