/*
 * Draws the views walk's next step from weighted tables, and turns a step into the text a failing
 * seed prints. DrawViewsStep takes its draws in a fixed order: place, kind, answer, pick and, for
 * some of the frame's closes, the choice armed inside the close. A seed's steps therefore depend
 * on that order and on each table's entries. Describe names the kind, the armed choice, the pick
 * and the place, and AnswerButton gives the button that a question's answer presses.
 */
#include "walk/views_walk_steps.h"

#include <utility>
#include <vector>

namespace k7140::test {

ViewsStep DrawViewsStep(WalkRandom& random, bool viewOpen, bool stepArmed, GridViewsOpen grids)
{
    ViewsStep step;
    const bool walked = grids.walked;
    // While a step is already armed, both callback places weigh 0, so the step can only be made
    // Now: at most one step waits inside a callback.
    const unsigned armed = stepArmed ? 0u : 1u;
    // Now weighs 5, against 2 for each of the two callback places; InsideQuestion has no entry and
    // is never drawn here.
    step.place = random.Weighted(std::vector<std::pair<ViewsStepPlace, unsigned>>{
        {ViewsStepPlace::Now, 5},
        {ViewsStepPlace::InsideSend, 2 * armed},
        {ViewsStepPlace::InsideSaveRequest, 2 * armed}});
    // View steps count only when the view is open or the step waits for a later callback. For
    // example, with the view closed and the place Now, only OpenView (6), TableViewStore (2),
    // Document (2), Language (1) and the grid steps the flags allow keep a weight.
    const unsigned inView = viewOpen || step.place != ViewsStepPlace::Now ? 1u : 0u;
    step.kind = random.Weighted(std::vector<std::pair<ViewsStepKind, unsigned>>{
        {ViewsStepKind::OpenView, viewOpen ? 0u : 6u},
        {ViewsStepKind::ChooseChannel, 6 * inView},
        {ViewsStepKind::ChooseMode, 4 * inView},
        {ViewsStepKind::SwitchPage, 1 * inView},
        {ViewsStepKind::Apply, 2 * inView},
        {ViewsStepKind::Ok, 2 * inView},
        {ViewsStepKind::Close, 2 * inView},
        {ViewsStepKind::TableViewStore, 2},
        {ViewsStepKind::Document, 2},
        // Right after an OK or Apply that left the view open, the second walk closes it from
        // the frame more often: what that command left is what the close must not lose.
        {ViewsStepKind::FrameCloses, (walked && grids.afterStayedOpen ? 8u : 1u) * inView},
        {ViewsStepKind::Language, 1},
        // A view opens only at once: inside the DTM's call the user types in one already open.
        {ViewsStepKind::TypeInIconView, walked && (grids.icon || step.place == ViewsStepPlace::Now) ? 4u : 0u},
        {ViewsStepKind::SwitchIconGroup, walked && grids.icon ? 2u : 0u},
        {ViewsStepKind::CloseIconView, walked && grids.icon ? 1u : 0u},
        {ViewsStepKind::TypeInTableView, walked && (grids.table || step.place == ViewsStepPlace::Now) ? 4u : 0u},
        {ViewsStepKind::TableViewButton, walked && grids.table ? 2u : 0u},
        {ViewsStepKind::FrameClosesGrid, walked && (grids.icon || grids.table) ? 1u : 0u},
        {ViewsStepKind::ChooseOutputStatus, walked ? 3 * inView : 0u},
        {ViewsStepKind::ChooseSecondOutputStatus, walked ? 2 * inView : 0u},
        {ViewsStepKind::TypeSensor2Bias, walked && (grids.icon || step.place == ViewsStepPlace::Now) ? 3u : 0u},
        // The third walk's own, after all others: a table that leaves them out draws as before.
        {ViewsStepKind::ChooseOnPage, grids.pages ? 6 * inView : 0u},
        {ViewsStepKind::TypeInTableGroup, grids.pages && (grids.table || step.place == ViewsStepPlace::Now) ? 3u : 0u},
        {ViewsStepKind::TypeInIconPage, grids.pages && (grids.icon || step.place == ViewsStepPlace::Now) ? 2u : 0u},
        // The fourth walk's own, after the third's; a declined write is made at once only.
        {ViewsStepKind::ChooseSecondChannel, grids.declines ? 4 * inView : 0u},
        {ViewsStepKind::ChooseSecondMode, grids.declines ? 3 * inView : 0u},
        {ViewsStepKind::DeclineWrite, grids.declines && step.place == ViewsStepPlace::Now ? 5u : 0u}});
    // The frame's close takes only Yes or No. For every other kind Cancel weighs 1 and Yes three
    // times as much.
    step.answer = random.Weighted(std::vector<std::pair<Answer, unsigned>>{
        {Answer::Yes, 3}, {Answer::No, 1}, {Answer::Cancel, step.kind == ViewsStepKind::FrameCloses ? 0u : 1u}});
    // Drawn for every step, whether or not its kind uses it. Kinds take it modulo their own
    // counts; for example, the TableView's button uses pick % 3, so pick 7 gives OK.
    step.pick = random.Below(12);
    // Only walks with grids.walked set make these draws, so seeds of the other walks take no extra
    // draw. Half of their frame closes arm a choice inside the close, and ChooseOnPage is among
    // the choices only when grids.pages is set.
    if (walked && step.kind == ViewsStepKind::FrameCloses && random.OneIn(2))
        step.insideTheClose = random.Weighted(std::vector<std::pair<ViewsStepKind, unsigned>>{
            {ViewsStepKind::ChooseChannel, 2},
            {ViewsStepKind::ChooseMode, 1},
            {ViewsStepKind::ChooseOutputStatus, 2},
            {ViewsStepKind::ChooseSecondOutputStatus, 1},
            {ViewsStepKind::ChooseOnPage, grids.pages ? 3u : 0u}});
    return step;
}

// Gives the label of the button the answer presses. The "?" after the switch is reached only for a
// value outside the three enumerators.
const char* AnswerButton(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return "Yes";
    case Answer::No:
        return "No";
    case Answer::Cancel:
        return "Cancel";
    }
    return "?";
}

// The text is built in order: the kind's words, then the armed choice, then " (pick N)", then the
// place. Fixed walks and failing seeds print it for each step.
std::string Describe(const ViewsStep& step)
{
    std::string text;
    switch (step.kind) {
    case ViewsStepKind::OpenView:
        text = "open the Parametrization view";
        break;
    case ViewsStepKind::ChooseChannel:
        text = "choose a channel";
        break;
    case ViewsStepKind::ChooseMode:
        text = "choose a target mode";
        break;
    case ViewsStepKind::SwitchPage:
        text = "switch the page";
        break;
    case ViewsStepKind::Apply:
        text = "Apply";
        break;
    case ViewsStepKind::Ok:
        text = "OK";
        break;
    case ViewsStepKind::Close:
        text = std::string("Close, answered ") + AnswerButton(step.answer);
        break;
    case ViewsStepKind::TableViewStore:
        text = "the measurement type stored through a TableView";
        break;
    case ViewsStepKind::Document:
        text = "SetParameters with a document";
        break;
    case ViewsStepKind::Language:
        text = "the frame switches the language";
        break;
    case ViewsStepKind::FrameCloses:
        text = std::string("the frame closes the view, answered ") + AnswerButton(step.answer);
        break;
    case ViewsStepKind::TypeInIconView:
        text = "type into the IconView";
        break;
    case ViewsStepKind::SwitchIconGroup:
        text = "switch the IconView's group";
        break;
    case ViewsStepKind::CloseIconView:
        text = "the IconView's Close";
        break;
    case ViewsStepKind::TypeInTableView:
        text = "type into the TableView";
        break;
    case ViewsStepKind::TableViewButton:
        // The pick chooses the button: 0 gives Apply, 1 gives OK, 2 gives Cancel, so pick 11 gives
        // Cancel.
        text = std::string("the TableView's ") + (step.pick % 3 == 0 ? "Apply" : step.pick % 3 == 1 ? "OK" : "Cancel");
        break;
    case ViewsStepKind::FrameClosesGrid:
        text = std::string("the frame closes the ") + (step.pick % 2 == 0 ? "IconView" : "TableView");
        break;
    case ViewsStepKind::ChooseOutputStatus:
        text = "choose the first output's status";
        break;
    case ViewsStepKind::ChooseSecondOutputStatus:
        text = "choose the second output's status";
        break;
    case ViewsStepKind::TypeSensor2Bias:
        text = "type sensor 2's bias into the IconView";
        break;
    case ViewsStepKind::ChooseOnPage:
        text = "choose or type on another page";
        break;
    case ViewsStepKind::TypeInTableGroup:
        text = "type into another group of the TableView";
        break;
    case ViewsStepKind::TypeInIconPage:
        text = "type into the IconView's first or last page";
        break;
    case ViewsStepKind::ChooseSecondChannel:
        text = "choose the second block's channel";
        break;
    case ViewsStepKind::ChooseSecondMode:
        text = "choose the second block's target mode";
        break;
    case ViewsStepKind::DeclineWrite:
        // The answer selects which command meets the declined write: Yes is Apply, No is OK,
        // Cancel is the frame's close.
        text = std::string("the transmitter declines the next write of a row's record, at ") +
               (step.answer == Answer::Yes ? "Apply" : step.answer == Answer::No ? "OK" : "the frame's close");
        break;
    case ViewsStepKind::KeyOnAnUnusableCancel:
        text = step.pick % 3 == 0   ? "Escape, Cancel hidden by the frame"
               : step.pick % 3 == 1 ? "Enter on the default Cancel, disabled by the frame"
                                    : "Escape, the view too small for its buttons";
        break;
    }
    // The armed choice is described as a step of its own, whose text ends " (pick 0)". The text is
    // cut before that suffix, so "choose a channel (pick 0)" becomes "choose a channel" and only
    // the outer step's pick is printed. Without the suffix, find gives npos and the whole text is
    // kept.
    if (step.insideTheClose) {
        const std::string inside = Describe(ViewsStep{*step.insideTheClose});
        text += ", the user's \"" + inside.substr(0, inside.find(" (pick")) + "\" armed inside its close";
    }
    text += " (pick " + std::to_string(step.pick) + ")";
    // Now adds nothing. InsideQuestion has a text here although DrawViewsStep never draws it.
    switch (step.place) {
    case ViewsStepPlace::Now:
        break;
    case ViewsStepPlace::InsideSend:
        text += ", inside the DTM's next send to its worker";
        break;
    case ViewsStepPlace::InsideSaveRequest:
        text += ", inside the DTM's next SaveRequest";
        break;
    case ViewsStepPlace::InsideQuestion:
        text += ", inside the DTM's next question to the user";
        break;
    }
    return text;
}

}  // namespace k7140::test
