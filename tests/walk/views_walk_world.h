// What the walk of the views acts on: the built module's DTM online with the simulated
// transmitter under the dispatching frame, the first AI block out of service (its channel is
// writable only then), the measurement type averaging both sensors, and the Parametrization
// view the user works in, with the IconView and the TableView beside it. The walk follows the
// user's last choice or entry of each row it chooses or types in, view by view, until it is
// stored, given up by the user, or settled by its row going out of reach.
//
// The rows: in the Parametrization view the first AI block's channel (882, alone on "Device\Change
// Channel\AI Block Channel 1") and target mode (850, "Device\Device Mode\Analog Input 1 Block
// Mode"); in the second walk also the page "View\Display\Output", whose two editable rows are the
// statuses of the first and the second AI block's output (870, 988), each editable only while its
// block is in MAN. The second block stays in MAN; a store of another mode of the first (the frame's
// document, the TableView's user, the user's own OK) takes 870 out of reach while 988 stays, so
// that the page can hold a refused choice and a valid one. In the IconView and the TableView the
// block's filter time and characterization type, and in the second walk sensor 2's bias on the
// IconView's "Sensor2" page, which the measurement type 220 takes out of reach (the TableView shows
// no row of sensor 2). The third walk chooses and types on more pages: in the Parametrization
// view the first page's simulation switch and quality of the first AI block (940, 939), the
// method of sensor 2's calibration (532, on a page the measurement type 220 takes away), and the
// last page's tag of the second AI block (959, a text field); in the TableView the first block's
// limit hysteresis (893, its output limits' group), the second block's filter time (1002, the
// second block's group) and the device's installation date (372, a text of 16), which the
// IconView shows on its last page ("Analog Input 2") and its first ("Device"). The online view's
// upload reads the installation date from the device, over what the IconView stored offline.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "integration/views_under_a_dispatching_frame.h"
#include "walk/views_walk_steps.h"
#include "walk/walk.h"

namespace k7140::test {

// A row of the Parametrization view the user chooses or types in. Its items are taken by their
// texts, in English or German, or, for a row whose list is long, among a few values the list
// holds; a text field's texts are typed.
struct WalkRow {
    ULONG id;
    const char16_t* page;
    int control;               // a combo box, or a text field when texts are given
    std::vector<LONG> values;  // empty: the items the walk knows by text
    std::vector<const char16_t*> texts = {};
};

// Where a followed row stands: in reach (editable and available), out of reach (read-only or
// unavailable by the DTM's flags), or read-only for a moment only, while the DTM still lets the
// parameter be edited (the view's editing switched off, as while the data-set lock is asked for).
enum class Reach { InReach, OutOfReach, Moment };

// A refusal the walk saw: at which step it first showed, and the row's reach then.
struct Refusal {
    std::size_t step = 0;
    bool inReach = false;
};

// The user's last choice in a row of the Parametrization view, or text typed in a field.
struct UserChoice {
    const WalkRow* row = nullptr;
    std::u16string text;
    LONG value = 0;       // a choice's
    std::u16string held;  // what the DTM holds once it is stored
    HWND control = nullptr;
    std::size_t step = 0;  // the step that made it
    unsigned view = 0;     // the view it was made in, counted from 1
    std::optional<Refusal> refused;
    std::optional<std::size_t> declined;  // the step whose write of it the transmitter declined
};

// The user's last entry typed in a grid row of the IconView or the TableView.
struct GridEntry {
    ULONG id = 0;
    const char* name = "";  // the row's parameter in the data set, and its label
    const char* label = "";
    std::u16string text;
    std::optional<std::u16string> stores;  // what the DTM holds once stored; none: refused
    std::u16string view;                   // the invoke id of the view it was typed in
    bool table = false;                    // typed in the TableView, else in the IconView
    HWND grid = nullptr;
    std::size_t step = 0;
    bool givenUp = false;  // the TableView's Cancel or the frame's close of it dropped it
    std::optional<Refusal> refused;
    std::optional<std::size_t> declined;  // the step whose write of it the transmitter declined
};

// What a step did that the checks after it judge by: the questions asked from where it began,
// and the closes and the user's commands it made. A command counts when the user made it as the
// step itself, not inside the DTM's call.
struct StepRecord {
    std::size_t answers = 0;           // the questions answered before the step
    bool viewShown = false;            // the Parametrization view was open as the step began
    bool frameClosedView = false;      // the frame closed the Parametrization view during it
    bool frameClosedIconView = false;  // and the IconView
    bool userOk = false;               // the user's OK reached its button
    bool userApply = false;
    bool userClose = false;            // the user's Close reached its button
    bool userIconClose = false;        // the IconView's Close
    std::u16string gridStored;         // the grid view whose store the user's command made
    bool armedRan = false;             // a step armed before ran inside this one
    bool refusalMet = false;           // a refusal first showed, or a command met a row out of reach
    bool declined = false;             // the transmitter declined a write of a followed row
    // A command stopped over a row out of reach: whether the page of one of them is shown, and
    // those whose page is not (a command that stops on several pages shows the first).
    bool stopShown = false;
    std::vector<std::string> stopsUnseen;
};

// The item of a combo box, and the one it shows; empty when none.
std::u16string ComboText(HWND combo, LRESULT index);
std::u16string ShownIn(HWND combo);
// What a text field shows, and a text, without the spaces a fixed-length text is padded with.
std::u16string FieldText(HWND field);
std::u16string WithoutTrailingSpaces(std::u16string text);
// The value of a choice's text, in English or German; none for an item the walk does not choose.
std::optional<LONG> ValueOfItem(std::u16string_view text);

class ViewsWalk : public ViewsUnderADispatchingFrame, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The step, at once or armed for the DTM's next callback of its kind; then the frame's loop
    // has run until the views settled.
    void Take(const ViewsStep& step);
    // The end of the walk: the frame closes the grid views and the view, its question answered
    // Yes; each close is learnt from as a step's is.
    void End();
    // A fixed walk: the steps as listed, each checked, then the end; it stops at the first
    // broken rule.
    void Walk(std::initializer_list<ViewsStep> steps);
    // A step armed a few steps ago whose callback has not come yet; a later step may take its
    // place.
    bool StepArmed() const;
    // The user's view (the Parametrization view the walk opened last) is open.
    bool ViewShown();

    // After every step: each choice is stored in the DTM, or shown modified, or shown refused,
    // or its row went out of reach, or the user gave it up (a question answered No or Cancel as
    // the view closed). A refusal must be warranted when it first shows, it stops the user's
    // command that met it while its row is out of reach, and it stays shown while its row is in
    // reach: the user's own OK or Close answered Yes does not close over it, the frame's close may.
    void CheckChoices();
    // The same for the entries typed in the IconView and the TableView; the TableView's Cancel or
    // the frame's close of it gives its entries up.
    void CheckEntries();
    GridViewsOpen GridViews();

    std::optional<StepLog> log_;
    std::optional<WalkRandom> random_;
    // The third walk: its steps on more pages are drawn.
    bool pages_ = false;
    // The fourth walk: the second block's mode and channel, and declined writes, are drawn.
    bool declines_ = false;

private:
    // A step's log line and record begun; what follows it learnt once it settled.
    void BeginStep(const std::string& what);
    void FinishStep(std::size_t asked);
    // A user's step armed before, made inside the DTM's call.
    void RunInside(const ViewsStep& step);
    // Whether the DTM's call to the frame is the frame's close's own work, where its question was
    // asked: on the frame's thread, in no answer of the bus, inside a served call only if the
    // question was.
    bool InTheClosesOwnWork(const frame::RecordedCall& call);
    static bool ServingACall();
    // The step armed for the DTM's next send to its worker or save request: at the frame's next
    // point of that kind, or at a save request of the user's own command that the frame's loop
    // carried out inside another thread's call it served (the harness's UserInput).
    void Arm(const ViewsStep& step);
    void Act(const ViewsStep& step);
    void OpenView();
    void Choose(const WalkRow& row, unsigned pick);
    void TypeInField(const WalkRow& row, unsigned pick);
    // The third walk's: a row of more pages of the Parametrization view, and of another group
    // of the TableView or page of the IconView, by pick.
    void ChooseOnPage(unsigned pick);
    void TypeInOtherGroup(bool table, unsigned pick);
    // The row's page is one the DTM's state leaves out of the view.
    bool PageGone(const WalkRow& row);
    void SwitchPage(unsigned pick);
    // The fourth walk's: a write of a followed row declined by the transmitter as a command of
    // the user's or the frame's close writes it; what was declined, learnt after the step; and
    // what the user must see of it.
    void DeclineWrite(const ViewsStep& step);
    void NoteDeclinedWrites();
    void CheckDeclines();
    // Whether the transmitter's memory holds the value (as text) for the parameter: a row whose
    // write it declined is stored only once a later write brought the value there, whatever
    // the data set holds meanwhile.
    bool DeviceHolds(ULONG id, std::u16string_view value);
    void Press(int button, Answer answer);
    void KeyOnAnUnusableCancel(unsigned pick);
    // Whether the user can press the button (seen, not under another window, and enabled); noted
    // when not.
    bool CanPress(HWND button);
    void StoreThroughTableView(unsigned pick);
    void BringDocument(unsigned pick);
    void CloseFromTheFrame(Answer answer, std::optional<ViewsStep> inside);
    void SwitchLanguage();
    void Settle();
    void TypeInGrid(bool table, unsigned pick);
    void TypeSensor2Bias(unsigned pick);
    void TypeInto(HWND grid, bool table, ULONG id, const char* name, const char* label, const char16_t* text,
                  const char16_t* stores);
    void SwitchIconGroup(unsigned pick);
    void CloseIconView();
    void PressInTableView(unsigned pick);
    void FrameClosesGrid(unsigned pick);
    bool Shows(const std::u16string& invokeId);
    HWND WindowOfView(const std::u16string& invokeId);
    // The IconView open, at once when none is; null when it is not (or not inside a call).
    HWND IconViewWindow();
    // The grid that shows the row in the open view, after the view was opened at once when
    // none is; null when the row is not shown.
    HWND GridRow(bool table);
    // The same for a row of the IconView's page of the title, or of any group of the TableView.
    HWND GridRowOf(bool table, const char* name, const char* label, std::u16string_view tab);
    // The IconView's grid of the tab of the title in the group, shown; null when there is none.
    HWND IconViewTab(int group, std::u16string_view title);
    void NoteStoredEntries();
    // A grid view the user closed or the frame let go: the TableView's entries in it are dropped.
    void GridViewClosed(const std::u16string& invokeId, const std::string& how);
    // The parameter was stored by someone other than the user's view: the choices and entries
    // of it are followed on, as the views keep them.
    void StoredByOthers(ULONG id, const std::string& who);
    // The choices the DTM holds are settled.
    void NoteStoredChoices();
    // Inside a call of the DTM's, before and after the user's step there: what the call made
    // out of reach or refused before the user acts went to the caller; the choices so settled
    // are no longer followed.
    void NoteSettledChoices();
    // The questions of the step, as they were answered, and what its closes did to the choices.
    void LearnFromClose();
    // The DTM's state flags of a parameter (0 when it does not tell).
    LONG DtmFlags(ULONG id);
    bool DtmLetsEdit(ULONG id);
    // Where a choice's or an entry's row stands now.
    Reach ReachOf(const UserChoice& choice);
    Reach ReachOf(const GridEntry& entry, const std::string& line);
    // The last answer given since the step began; none when nothing was asked.
    std::optional<Answer> LastAnswer() const;
    // Whether a choice's page, or an entry's, is the one its view shows.
    bool PageShown(const UserChoice& choice);
    bool PageShown(const GridEntry& entry);
    // Checks of a refusal as it first shows: why it may show, and that the user's command that
    // met it out of reach stopped there. False when broken (noted).
    bool RefusalWarranted(const std::string& what, bool outOfReach, bool listDropped, bool typedInvalid);
    // A choice first shown refused where its row is in reach, judged and followed from there.
    void NoteRefusalShown(UserChoice& choice, const std::string& what);
    // Inside the DTM's call, before and after the user's step there: the choices shown refused
    // since, judged as they show. A choice's list may drop it and take it back within one step
    // (another's store inside the one that made the step), and the view the frame lets go may go
    // with it, before the checks after the step could see why it showed.
    void NoteRefusalsShownInside();
    void CommandStoppedAt(const std::string& what, bool viewOpen, bool pageShown);
    // A user's OK, or the IconView's Close, that left its view open, though nothing it could
    // show was left: a refusal out of reach met before stops no later command.
    void CheckStayedOpenForAReason();

    HWND ViewWindow();
    // The row's page shown, and its combo box or text field; null when it is not shown.
    HWND RowControl(const WalkRow& row);
    static std::u16string SelectedPage(HWND tree);
    // The value of a row's item the walk chooses; none for another item.
    static std::optional<LONG> ItemValue(const WalkRow& row, HWND combo, LRESULT index);
    // Whether the row shows the choice (or the text typed), what it shows, and whether the DTM
    // holds the choice.
    static bool ShowsTheChoice(const UserChoice& choice);
    static std::u16string ShownText(const UserChoice& choice);
    bool Stored(const UserChoice& choice);

    // The choices by the control's id (one view at a time); the entries by view and parameter.
    std::map<int, UserChoice> choices_;
    std::map<std::pair<std::u16string, ULONG>, GridEntry> entries_;
    std::u16string iconId_;
    std::u16string tableId_;
    bool tableDropping_ = false;  // the TableView's Cancel or the frame's close of it was made
    std::u16string invokeId_;
    StepRecord step_;
    std::optional<ViewsStep> lastStep_;
    bool lastStayedOpen_ = false;  // the user's last step was an OK or Apply that left the view open
    // The answers the frame gave to the DTM's questions, in order: each taken as the question
    // comes, from what the close that asks means to answer.
    std::vector<Answer> answers_;
    Answer answering_ = Answer::Yes;
    // A user's step armed inside the frame's next close of the view, once it asks, and then
    // inside the store of that close.
    std::optional<ViewsStep> insideTheClose_;
    std::optional<ViewsStep> insideTheStore_;
    bool closeServed_ = false;  // the close's question came inside a call the frame's thread served
    // A step armed for the DTM's next send or save request, until it runs or another takes its
    // place.
    std::optional<ViewsStep> armed_;
    // A step armed inside the DTM's next question to the user, before it is answered.
    std::optional<ViewsStep> insideTheQuestion_;
    bool nested_ = false;     // a step runs inside the DTM's callback
    bool uploading_ = false;  // the view the walk opens reads the device
    HWND closingWindow_ = nullptr;   // the view's window, taken as the frame closes it
    bool inTheClosesStore_ = false;  // the user's step armed for the close runs inside its store
    unsigned views_ = 0;
    bool german_ = false;
    std::size_t armedAt_ = 0;
    std::size_t requestsSeen_ = 0;  // the channel's requests looked at for declined writes
    bool declineArmed_ = false;
    static constexpr std::size_t kStepsArmed = 3;
};

}  // namespace k7140::test
