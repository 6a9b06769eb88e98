// What the walk of the views acts on: the built module's DTM online with the simulated
// transmitter under the dispatching frame, the first AI block out of service (its channel is
// writable only then), the measurement type averaging both sensors, and the Parametrization
// view the user works in, with the IconView and the TableView beside it. The walk keeps the
// user's last choice or entry of each row it chooses or types in, and who wrote the parameter
// since.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "integration/views_under_a_dispatching_frame.h"
#include "walk/views_walk_steps.h"
#include "walk/walk.h"

namespace k7140::test {

// A row of the Parametrization view the user chooses in.
struct WalkRow {
    ULONG id;
    const char16_t* page;
    int combo;
};

// The user's last choice in a row that nobody has stored over since.
struct UserChoice {
    std::u16string text;
    LONG value = 0;
    HWND combo = nullptr;
    std::size_t step = 0;  // the step that made it
    unsigned view = 0;     // the view it was made in, counted from 1
};

// The user's last entry typed in a grid row of the IconView or the TableView, that nobody has
// stored over since.
struct GridEntry {
    const char* name = "";   // the row's parameter in the data set, and its label
    const char* label = "";
    std::u16string text;
    std::optional<std::u16string> stores;  // what the DTM holds once stored; none: refused
    std::u16string view;                   // the invoke id of the view it was typed in
    bool table = false;                    // typed in the TableView, else in the IconView
    HWND grid = nullptr;
    std::u16string held;  // what the DTM held when it was typed
    std::size_t step = 0;
    bool givenUp = false;  // the TableView's Cancel or the frame's close of it dropped it
};

// A close that may ask the frame: how many questions came before it and what it answers.
struct PendingClose {
    std::size_t asked = 0;
    Answer answer = Answer::Yes;
    bool byTheFrame = false;
    bool cancelledBefore = false;  // the user's Close answered Cancel, no OK or Close since
};

// The item of a combo box, and the one it shows; empty when none.
std::u16string ComboText(HWND combo, LRESULT index);
std::u16string ShownIn(HWND combo);
// The value of a choice's text, in English or German; none for an item the walk does not choose.
std::optional<LONG> ValueOfItem(std::u16string_view text);

class ViewsWalk : public ViewsUnderADispatchingFrame, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    void SetUp() override;

    // The step, at once or armed for the DTM's next callback of its kind; then the frame's loop
    // has run until the views settled.
    void Take(const ViewsStep& step);
    // The end of the walk: the frame closes the view, its question answered Yes.
    void End();
    // A step armed a few steps ago whose callback has not come yet; a later step may take its
    // place.
    bool StepArmed() const;
    // The user's view (the Parametrization view the walk opened last) is open.
    bool ViewShown();

    // After every step: each choice that is the latest word on its parameter is stored in the
    // DTM, or shown modified, or shown refused, or its row was made read-only, or the user
    // gave it up (a close answered No, or answered Cancel and the view closed by the frame
    // after). A choice the check settles is no longer followed.
    void CheckChoices();
    // The same for the entries typed in the IconView and the TableView: each is stored, or its
    // line shows it modified (the TableView's Apply on), or shown invalid, or its line is no
    // longer editable, or the TableView that held it was cancelled or closed by the frame.
    void CheckEntries();
    GridViewsOpen GridViews();

    std::optional<StepLog> log_;
    std::optional<WalkRandom> random_;

private:
    void Act(const ViewsStep& step);
    void OpenView();
    void Choose(const WalkRow& row, unsigned pick);
    void SwitchPage(unsigned pick);
    void Press(int button, Answer answer);
    void StoreThroughTableView(unsigned pick);
    void BringDocument(unsigned pick);
    void CloseFromTheFrame(Answer answer);
    void SwitchLanguage();
    void Settle();
    void TypeInGrid(bool table, unsigned pick);
    void SwitchIconGroup(unsigned pick);
    void CloseIconView();
    void PressInTableView(unsigned pick);
    void FrameClosesGrid(unsigned pick);
    bool Shows(const std::u16string& invokeId);
    HWND WindowOfView(const std::u16string& invokeId);
    // The grid that shows the row in the open view, after the view was opened at once when
    // none is; null when the row is not shown.
    HWND GridRow(bool table);
    void NoteStoredEntries();
    // A grid view the user closed or the frame let go: the TableView's entries in it are dropped.
    void GridViewClosed(const std::u16string& invokeId, const std::string& how);
    // The parameter was stored by someone other than the user's view: its choice is no
    // longer the latest word.
    void StoredByOthers(ULONG id, const std::string& who);
    // The choices the DTM holds are settled.
    void NoteStoredChoices();
    // The choices whose rows are shown read-only or refused are settled: inside a call of the
    // DTM's, before the user's step there, someone else made them so; after a step of the
    // frame's there, the view may go with the close the call served.
    void NoteSettledChoices();

    void Asking(Answer answer, bool byTheFrame);
    // After a close settled: a question answered No, or a frame's close after the user's
    // Cancel, gave the user's choices up.
    void LearnFromClose();

    HWND ViewWindow();
    // The row's page shown, and its combo box.
    HWND RowCombo(const WalkRow& row);

    std::map<ULONG, UserChoice> choices_;
    std::map<ULONG, GridEntry> entries_;
    std::u16string iconId_;
    std::u16string tableId_;
    bool tableDropping_ = false;  // the TableView's Cancel or the frame's close of it was made
    std::u16string invokeId_;
    std::optional<PendingClose> pendingClose_;
    bool closeCancelled_ = false;  // the user's Close answered Cancel, and no OK or Close since
    bool nested_ = false;          // a step runs inside the DTM's callback
    unsigned views_ = 0;
    bool german_ = false;
    std::size_t armedAt_ = 0;
    static constexpr std::size_t kStepsArmed = 3;
};

}  // namespace k7140::test
