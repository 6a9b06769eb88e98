// The steps of the walk of the views: what the user does in the Parametrization view of the
// online transmitter (choices in its rows, pages, Apply, OK, Close and the answer to its
// question) and in the IconView and the TableView (values typed in a row, the IconView's groups,
// the buttons of both), and what the frame does meanwhile (the measurement type stored through the
// TableView, a parameter document brought by SetParameters, the language switched, the view
// closed), each made at once or inside the DTM's next callback of a kind, while the dispatching
// frame's loop runs. The second walk also chooses on a page of two rows and types sensor 2's
// bias, and arms the user's next choice inside the frame's close; the third also chooses and
// types on more pages of the Parametrization view, the TableView and the IconView.
#pragma once

#include <optional>
#include <string>

#include "walk/walk.h"

namespace k7140::test {

enum class ViewsStepKind {
    OpenView,         // the Parametrization view, when none is open
    ChooseChannel,    // the user chooses in the first AI block's channel (its page shown first)
    ChooseMode,       // and in the block's target mode
    SwitchPage,       // another page of the view's tree
    Apply,
    Ok,
    Close,            // the view's Close; a question is answered as the step says
    TableViewStore,   // the frame's user stores the measurement type through a TableView
    Document,         // the frame's SetParameters brings another measurement type or mode
    FrameCloses,      // the frame closes the view; a question is answered as the step says
    Language,         // the frame switches the DTM's language, German and back
    TypeInIconView,   // the user types a value from the table into a row of the IconView (opened first)
    SwitchIconGroup,  // another group of the IconView, which stores its pages
    CloseIconView,    // the IconView's Close, which stores its pages
    TypeInTableView,  // the user types a value from the table into a row of the TableView (opened first)
    TableViewButton,  // the TableView's Apply, OK or Cancel
    FrameClosesGrid,  // the frame closes the IconView or the TableView
    // The second walk's own:
    ChooseOutputStatus,        // the first AI block's output status on the page of the outputs (MAN only)
    ChooseSecondOutputStatus,  // the second AI block's, on the same page (its block kept in MAN)
    TypeSensor2Bias,           // sensor 2's bias on the IconView's "Sensor2" page (opened first)
    // The third walk's own:
    ChooseOnPage,      // a row of more pages of the Parametrization view, by pick (its page shown first)
    TypeInTableGroup,  // a row of another group of the TableView, by pick (opened first)
    TypeInIconPage,    // a row of the IconView's first or last page, by pick (opened first)
    // The fourth walk's own:
    ChooseSecondChannel,  // the second AI block's channel (writable only while its block is out of service)
    ChooseSecondMode,     // and the block's target mode
    // The transmitter answers the next DP-V1 write of a followed row's record with an error, as
    // the user's command or the frame's close writes it: the row by pick, the command by the
    // answer (Yes: Apply, No: OK, Cancel: the frame's close; of the TableView for its rows).
    DeclineWrite,
    // Fixed walks only: Escape or Enter while the view's Cancel cannot be used (hidden or
    // disabled by the frame's buttons, or laid out of a view too small), by pick.
    KeyOnAnUnusableCancel,
};

// Where a step is made: at once, or inside the DTM's next send to its worker or save request,
// where the frame's loop runs, or inside its next question to the user (the frame's UserDialog;
// only fixed walks take this place, so that the seeds keep their draws).
enum class ViewsStepPlace { Now, InsideSend, InsideSaveRequest, InsideQuestion };

enum class Answer { Yes, No, Cancel };

struct ViewsStep {
    ViewsStep() = default;
    ViewsStep(ViewsStepKind stepKind, ViewsStepPlace stepPlace = ViewsStepPlace::Now, Answer stepAnswer = Answer::Yes,
              unsigned stepPick = 0, std::optional<ViewsStepKind> inside = std::nullopt)
        : kind(stepKind), place(stepPlace), answer(stepAnswer), pick(stepPick), insideTheClose(inside)
    {
    }

    ViewsStepKind kind = ViewsStepKind::OpenView;
    ViewsStepPlace place = ViewsStepPlace::Now;
    Answer answer = Answer::Yes;  // to a question the step's close or write asks
    unsigned pick = 0;            // which item, page or value the step takes
    // The frame's close of the view: the user's choice of this kind (with the same pick) armed
    // inside it, at the DTM's first send to its worker once the close has asked its question,
    // which is inside the store that lets the view go when the answer is Yes.
    std::optional<ViewsStepKind> insideTheClose;
};

// What the draws go by: whether the walk takes steps in the IconView and the TableView too and
// the second walk's other steps, and whether it also takes the third walk's (a walk without
// them draws as it always has, so that its seeds keep their steps), which grid views are open,
// and whether the user's last step was an OK or Apply that left the view open.
struct GridViewsOpen {
    bool walked = false;
    bool icon = false;
    bool table = false;
    bool afterStayedOpen = false;
    bool pages = false;
    bool declines = false;  // the fourth walk: the second block's rows, and declined writes
};

// The next step: the view opened when none is, at most one step armed at a time.
ViewsStep DrawViewsStep(WalkRandom& random, bool viewOpen, bool stepArmed, GridViewsOpen grids = {});
std::string Describe(const ViewsStep& step);
const char* AnswerButton(Answer answer);

}  // namespace k7140::test
