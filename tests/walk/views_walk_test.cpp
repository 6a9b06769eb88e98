// The walk of the views: from a seed, the user chooses in the channel and target-mode rows of
// the Parametrization view of the online transmitter, switches pages, presses Apply, OK and
// Close and answers its question, while the frame stores the measurement type through a
// TableView, brings documents that change the measurement type or the target mode, and closes
// the view; in the second walk the user also types valid and invalid values in a row of the
// IconView and of the TableView and sensor 2's bias in the IconView, chooses the statuses of the
// two blocks' outputs on one page (editable only in MAN), switches the IconView's groups and
// presses their buttons, and the frame closes them,
// more often right after an OK or Apply that stayed open, with the user's next choice armed
// inside its close; in the third walk the user also chooses and types on more pages of the
// Parametrization view (its first and its last among them), in more groups of the TableView and
// on the IconView's first and last pages; each step made at once or inside the DTM's next
// callback of a kind, the
// dispatching frame's loop running there. After every step no choice or entry of the user's is
// lost in silence and every refusal holds its rules (views_walk_world.h); at the end the frame
// closes the views, answered Yes, and the DTM holds what they still showed.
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

// The second walk, with the IconView and the TableView and the steps of its own; the second AI
// block in MAN, so that its output's status may be chosen.
class EntriesWalk : public ViewsWalk {
protected:
    void SetUp() override
    {
        ViewsWalk::SetUp();
        if (HasFatalFailure())
            return;
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(access_->ApplyParameterValue(ScopedVariant(ULONG{968}).Get(), ScopedVariant(LONG{16}).Get(), &done), S_OK);
        ASSERT_EQ(done, VARIANT_TRUE);
    }
};

TEST_P(EntriesWalk, LosesNoEntryInSilence)
{
    Take(ViewsStep{ViewsStepKind::OpenView});
    while (log_->Steps() < kStepsPerWalk && !::testing::Test::HasFailure()) {
        Take(DrawViewsStep(*random_, ViewShown(), StepArmed(), GridViews()));
        CheckChoices();
    }
    End();
}

// The third walk: the second walk's world and steps, and rows of more pages, among them the
// Parametrization view's first page and its last, a page of sensor 2 that the measurement type
// 220 takes away, groups of the TableView the other walks do not type in, and the IconView's
// first page and its last (views_walk_pages.cpp).
class PagesWalk : public EntriesWalk {
protected:
    void SetUp() override
    {
        pages_ = true;
        EntriesWalk::SetUp();
    }
};

TEST_P(PagesWalk, LosesNoEditOnAnyPage)
{
    Take(ViewsStep{ViewsStepKind::OpenView});
    while (log_->Steps() < kStepsPerWalk && !::testing::Test::HasFailure()) {
        Take(DrawViewsStep(*random_, ViewShown(), StepArmed(), GridViews()));
        CheckChoices();
    }
    End();
}

// The fourth walk: the third walk's world and steps, and the second AI block's target mode and
// channel, so that one command locks rows on two pages and a later store takes a row out of
// reach or brings it back; and writes the transmitter declines, of the first, a middle or the
// last of the rows a store writes, on a page of any of the three views
// (views_walk_declines.cpp).
class DeclinesWalk : public PagesWalk {
protected:
    void SetUp() override
    {
        declines_ = true;
        PagesWalk::SetUp();
    }
};

TEST_P(DeclinesWalk, LosesNoDeclinedWrite)
{
    Take(ViewsStep{ViewsStepKind::OpenView});
    while (log_->Steps() < kStepsPerWalk && !::testing::Test::HasFailure()) {
        Take(DrawViewsStep(*random_, ViewShown(), StepArmed(), GridViews()));
        CheckChoices();
    }
    End();
}

// Fixed walks, each a few steps that end where a close once dropped a choice in silence. The
// parameter only names the walk in the log.
class FixedViewsWalk : public ViewsWalk {};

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

// The second walk's seed 510 as it once went: the user's Close of the view answered No, armed
// long before, runs inside the end's close of the IconView and gives the channel chosen in the
// view up; the end learns from that close as a step does, where it took the channel as lost.
TEST_P(FixedViewsWalk, TheEndLearnsFromTheClosesItMakes)
{
    using enum ViewsStepKind;
    using enum ViewsStepPlace;
    Walk({{OpenView},
          {Ok, InsideSend, Answer::Yes, 4},
          {Close, Now, Answer::Yes, 10},
          {TypeInIconView, Now, Answer::Yes, 4},
          {Close, InsideSend, Answer::Cancel, 8},
          {OpenView, Now, Answer::Yes, 10},
          {TypeInIconView, Now, Answer::Yes, 5},
          {ChooseChannel, InsideSaveRequest, Answer::Yes, 0},
          {ChooseMode, Now, Answer::Yes, 4},
          {ChooseChannel, Now, Answer::Yes, 2},
          {TableViewStore, Now, Answer::Yes, 6},
          {ChooseChannel, InsideSaveRequest, Answer::Yes, 11},
          {TypeInIconView, Now, Answer::Yes, 11},
          {TypeInIconView, Now, Answer::Yes, 1},
          {ChooseMode, Now, Answer::Yes, 1},
          {Close, InsideSend, Answer::No, 5}});
}

// The user's Close answered Cancel leaves the view open with no close in progress: the frame's
// later close asks about the channel chosen since, and its Yes stores it, where the close taken
// as still going on let the view go without a word.
TEST_P(FixedViewsWalk, FramesCloseAfterACloseAnsweredCancelAsks)
{
    using enum ViewsStepKind;
    Walk({{OpenView},
          {ChooseChannel, ViewsStepPlace::Now, Answer::Yes, 0},
          {Close, ViewsStepPlace::Now, Answer::Cancel},
          {ChooseChannel, ViewsStepPlace::Now, Answer::Yes, 1},
          {FrameCloses, ViewsStepPlace::Now, Answer::Yes}});
}

// Escape or Enter on a Cancel the user cannot use does nothing, and leaves no close in progress:
// the frame's later close asks about the channel chosen since, and its Yes stores it, where the
// key's close, which never went ahead, was taken as still going on. Each way on a view of its
// own, the DTM holding "Primary Value" as it opens.
class FixedKeyOnAnUnusableCancel : public FixedViewsWalk {
protected:
    void WalkTheWay(unsigned way)
    {
        using enum ViewsStepKind;
        Walk({{OpenView},
              {ChooseChannel, ViewsStepPlace::Now, Answer::Yes, 0},
              {KeyOnAnUnusableCancel, ViewsStepPlace::Now, Answer::Yes, way},
              {ChooseChannel, ViewsStepPlace::Now, Answer::Yes, 1},
              {FrameCloses, ViewsStepPlace::Now, Answer::Yes}});
    }
};

TEST_P(FixedKeyOnAnUnusableCancel, EscapeOnACancelTheFrameHid) { WalkTheWay(0); }
TEST_P(FixedKeyOnAnUnusableCancel, EnterOnADefaultCancelTheFrameDisabled) { WalkTheWay(1); }
TEST_P(FixedKeyOnAnUnusableCancel, EscapeInAViewTooSmallForItsButtons) { WalkTheWay(2); }

INSTANTIATE_TEST_SUITE_P(Fixed, FixedKeyOnAnUnusableCancel, ::testing::Values(0u), SeedName);

// Sensor 2's bias typed on the IconView's "Sensor2" page, then the TableView stores the
// measurement type that leaves sensor 2 unused: the IconView's Close stops on the entry, shown
// refused, where the store skipped the row out of reach and closed as though it had stored it.
TEST_P(FixedViewsWalk, AnEntryAnotherStoreTookOutOfReachStopsTheIconViewsClose)
{
    using enum ViewsStepKind;
    Walk({{TypeSensor2Bias, ViewsStepPlace::Now, Answer::Yes, 0},
          {TableViewStore, ViewsStepPlace::Now, Answer::Yes, 2},
          {CloseIconView}});
}

// A value the row refuses, typed into the IconView: its Close stays open over it, shown
// refused, where the page the refusal left unchanged was passed by, or stored past it.
TEST_P(FixedViewsWalk, TheIconViewsCloseStaysOpenOverARefusedEntry)
{
    using enum ViewsStepKind;
    Walk({{TypeInIconView, ViewsStepPlace::Now, Answer::Yes, 7}, {CloseIconView}});
}

// A text sensor 2's bias cannot be read as, typed into the IconView: it changes its page as a
// refused value does, so that the Close stops there, where the page left clean was passed by.
TEST_P(FixedViewsWalk, TheIconViewsCloseStaysOpenOverATextItCannotRead)
{
    using enum ViewsStepKind;
    Walk({{TypeSensor2Bias, ViewsStepPlace::Now, Answer::Yes, 2}, {CloseIconView}});
}

// The frame closes the view, meaning No, while the user's question about the channel chosen is
// up: the close is held until the user's Yes has stored the channel, and asks nothing more,
// where it asked inside the question, dropped the pages on its No, and the user's Yes then ran
// over pages already released.
TEST_P(FixedViewsWalk, FramesCloseDuringTheUsersQuestionIsHeld)
{
    using enum ViewsStepKind;
    Walk({{OpenView},
          {ChooseChannel, ViewsStepPlace::Now, Answer::Yes, 0},
          {FrameCloses, ViewsStepPlace::InsideQuestion, Answer::No},
          {Close, ViewsStepPlace::Now, Answer::Yes}});
}

// Another's store of the measurement type runs inside the TableView's store of one that leaves
// sensor 2 unused, and brings sensor 2 back: the channel "Sensor 2 Value" chosen and waiting is
// refused by the list that dropped it, and shown refused while the list offers it again. The
// refusal is judged as it shows, inside the step, where the checks after it found it offered.
TEST_P(FixedViewsWalk, ARefusalOfAChoiceAListTookBackWithinOneStepIsJudgedAsItShows)
{
    using enum ViewsStepKind;
    using enum ViewsStepPlace;
    Walk({{OpenView},
          {Document, InsideSaveRequest, Answer::Yes, 8},
          {ChooseChannel, Now, Answer::Yes, 1},
          {TableViewStore, Now, Answer::Yes, 2}});
}

INSTANTIATE_TEST_SUITE_P(Fixed, FixedViewsWalk, ::testing::Values(0u), SeedName);

// Fixed walks of the second walk's world: the second AI block in MAN, its output's status on
// the page of the outputs.
class FixedEntriesWalk : public EntriesWalk {};

// The frame closes the view inside the user's Apply, at the write of the channel's page, with
// the outputs' page still to store: the close waits until the Apply has stored both, where it
// let the view go at once and the second output's status went with it.
TEST_P(FixedEntriesWalk, TheFramesCloseDuringAnApplyWaitsForIt)
{
    using enum ViewsStepKind;
    using enum ViewsStepPlace;
    Walk({{OpenView},
          {ChooseChannel, Now, Answer::Yes, 0},
          {ChooseSecondOutputStatus, Now, Answer::Yes, 8},
          {FrameCloses, InsideSaveRequest, Answer::Yes},
          {Apply}});
}

// The user chooses another channel while the frame's close writes the channel's page: the
// close's store goes once more over the page edited during its write, where that choice went
// with the view.
TEST_P(FixedEntriesWalk, TheFramesCloseStoresAChoiceMadeDuringItsStore)
{
    using enum ViewsStepKind;
    using enum ViewsStepPlace;
    Walk({{OpenView},
          {ChooseChannel, Now, Answer::Yes, 0},
          {ChooseSecondOutputStatus, Now, Answer::Yes, 8},
          {SwitchPage, Now, Answer::Yes, 10},  // the channel's page
          {FrameCloses, Now, Answer::Yes, 1, ChooseChannel}});
}

// The channel's page fails in the frame's close ("Sensor 2 Value" refused: the measurement type
// leaves sensor 2 unused); the user chooses a channel the list offers there while the outputs'
// page is written: the close's store goes once more over the failed page edited since, where it
// passed it by and the choice went with the view.
TEST_P(FixedEntriesWalk, TheFramesCloseStoresAChoiceMadeSinceOnAPageThatFailedInIt)
{
    using enum ViewsStepKind;
    using enum ViewsStepPlace;
    Walk({{OpenView},
          {ChooseChannel, Now, Answer::Yes, 1},
          {ChooseSecondOutputStatus, Now, Answer::Yes, 8},
          {TableViewStore, Now, Answer::Yes, 2},
          {SwitchPage, Now, Answer::Yes, 10},  // the channel's page
          {FrameCloses, Now, Answer::Yes, 0, ChooseChannel}});
}

INSTANTIATE_TEST_SUITE_P(Fixed, FixedEntriesWalk, ::testing::Values(0u), SeedName);

// Fixed walks of the fourth walk's world.
class FixedDeclinesWalk : public DeclinesWalk {};

// The simulation's switch and quality chosen on one page, written one after the other to the
// same record, and the transmitter declines the first write as OK or Apply makes it: the view
// stays open on the page with the switch shown modified and Apply on, where the later row
// stored cleared the first one's failure and OK closed over it. The same in the TableView, over
// the filter times of both blocks typed in two groups.
TEST_P(FixedDeclinesWalk, AWriteDeclinedBeforeOneThatIsStoredKeepsTheViewOpen)
{
    using enum ViewsStepKind;
    for (const Answer command : {Answer::No, Answer::Yes}) {
        Walk({{OpenView},
              {ChooseOnPage, ViewsStepPlace::Now, Answer::Yes, 0},
              {ChooseOnPage, ViewsStepPlace::Now, Answer::Yes, 1},
              {DeclineWrite, ViewsStepPlace::Now, command, 0}});
        if (HasFailure())
            return;
    }
    Walk({{TypeInTableView, ViewsStepPlace::Now, Answer::Yes, 0},
          {TypeInTableGroup, ViewsStepPlace::Now, Answer::Yes, 1},
          {DeclineWrite, ViewsStepPlace::Now, Answer::No, 0}});
}

// One OK writes MAN to both blocks' target modes, which locks both channels chosen, on two
// pages: the OK stops on both, shows the first of the two pages, and the view stays open.
TEST_P(FixedDeclinesWalk, ACommandThatLocksRowsOnTwoPagesStopsOnBoth)
{
    using enum ViewsStepKind;
    Walk({{OpenView},
          {ChooseSecondMode, ViewsStepPlace::Now, Answer::Yes, 1},
          {Apply},
          {ChooseChannel, ViewsStepPlace::Now, Answer::Yes, 0},
          {ChooseSecondChannel, ViewsStepPlace::Now, Answer::Yes, 0},
          {ChooseMode, ViewsStepPlace::Now, Answer::Yes, 1},
          {ChooseSecondMode, ViewsStepPlace::Now, Answer::Yes, 1},
          {Ok}});
}

INSTANTIATE_TEST_SUITE_P(Fixed, FixedDeclinesWalk, ::testing::Values(0u), SeedName);

// CI's seeds of the first walk. In 722 the frame's close comes inside the user's Apply, whose
// write of MAN makes the channel read-only: the close finds nothing left to ask about, and the
// channel's choice went out of reach with the view. On the way a refill refuses a waiting choice
// its new list still offers unless it keeps it. In 75 an OK that stays open and a Close answered
// Cancel each leave no close in progress: the frame's close after them asks. In 37 the channel
// "Sensor 2 Value" is refused as the TableView's 220 takes it from the list, a Close answered Yes
// stops on it, and it stays shown refused when the page is switched, which checks the row again.
INSTANTIATE_TEST_SUITE_P(Seeds, ViewsWalk, ::testing::ValuesIn(WalkSeeds({722, 75, 37})), SeedName);
// CI's seeds of the second walk. In 7 the frame lets the IconView go over a page that holds a
// refused entry beside a valid one, which its store stores. In 27 a refused entry keeps the
// IconView's Close from closing over it, a text the row cannot read among them. In 119 an entry
// another store took out of reach stops the command that comes to it, and a choice the command's
// own write made read-only is shown refused.
INSTANTIATE_TEST_SUITE_P(Seeds, EntriesWalk, ::testing::ValuesIn(WalkSeeds({7, 27, 119})), SeedName);
// CI's seeds of the third walk. In 779 the first page's simulation switch is chosen, and later
// the last page's tag typed, each on the only page the view holds changed when the frame's close
// asks and stores it; the TableView takes a refused text for the first block's limit hysteresis
// and an installation date, given up with it by the frame's close. In 994 the first page's
// quality of the simulation is chosen and the last page's tag typed, and the TableView's OK stores
// the limit hysteresis, the installation date and the second block's filter time, typed in three
// groups one after another, two of them not shown. In 1 the IconView's last page holds the
// second block's filter time, stored as the view shows another group for the next entry, and
// its first page the installation date, stored by the frame's close of the IconView.
INSTANTIATE_TEST_SUITE_P(Seeds, PagesWalk, ::testing::ValuesIn(WalkSeeds({779, 994, 1})), SeedName);
// CI's seeds of the fourth walk. In 1 the transmitter declines the channel's write in the frame's
// close, which lets the view go with the DTM's old channel in the device. In 16 it declines the
// TableView's Apply of the first block's filter time, which stays modified with Apply on. In 52
// it declines the second block's target mode at the user's OK, which stays open on its page.
INSTANTIATE_TEST_SUITE_P(Seeds, DeclinesWalk, ::testing::ValuesIn(WalkSeeds({1, 16, 52})), SeedName);

}  // namespace
}  // namespace k7140::test
