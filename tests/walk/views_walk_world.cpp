#include "walk/views_walk_world.h"

#include <algorithm>

#include "interfaces/IHostButtons.h"
#include "lib/ui_driver.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"

namespace k7140::test {
namespace {

constexpr LONG kOnlineParameterize = 149;
// The wait for work that always ends (the view's upload, a view's close) ends otherwise only at
// a hang: under the sanitizers, on two cores shared with many processes, an upload took over the
// 20 s a wait gives by default, and the walk failed on the wait.
constexpr DWORD kUntilAHang = 240000;
constexpr ULONG kMeasurementType = 429;
constexpr ULONG kTargetMode = 850;
constexpr LONG kOutOfService = 128;
constexpr LONG kAverage = 192;  // sensors 1 and 2: the channel list offers sensor 2's value
constexpr char16_t kMeasurementTypes[][4] = {u"0", u"192", u"220"};  // 220: sensor 2 not used
constexpr char16_t kModes[][4] = {u"8", u"16", u"128"};

std::string Narrow(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

frame::Callback CallbackOf(ViewsStepPlace place)
{
    switch (place) {
    case ViewsStepPlace::InsideSaveRequest:
        return frame::Callback::SaveRequest;
    default:
        return frame::Callback::Send;
    }
}

const char16_t* ButtonOf(Answer answer)
{
    return answer == Answer::Yes ? u"buttonYes" : answer == Answer::No ? u"buttonNo" : u"buttonCancel";
}

const WalkRow kChannelRow{882, u"Device\\Change Channel\\AI Block Channel 1", 4145, {}};
const WalkRow kModeRow{kTargetMode, u"Device\\Device Mode\\Analog Input 1 Block Mode", 4125, {}};
// The page of the outputs: the statuses of the first and the second AI block's output, each
// editable only while its block is in MAN; the walk chooses among "Bad", "Bad, Not connected"
// and "Bad, Out of service".
const WalkRow kOutputStatusRow{870, u"View\\Display\\Output", 4242, {0, 8, 28}};
const WalkRow kSecondOutputStatusRow{988, u"View\\Display\\Output", 4250, {0, 8, 28}};
// The second AI block's channel and target mode, on pages of their own after the first block's:
// a store of MAN to both blocks locks rows on two pages.
const WalkRow kSecondChannelRow{1000, u"Device\\Change Channel\\AI Block Channel 2", 4152, {}};
const WalkRow kSecondModeRow{968, u"Device\\Device Mode\\Analog Input 2 Block Mode", 4136, {}};

}  // namespace

void ViewsWalk::SetUp()
{
    log_.emplace(GetParam());
    random_.emplace(GetParam());
    ViewsUnderADispatchingFrame::SetUp();
    if (HasFatalFailure())
        return;
    Frame().dialogButton = u"buttonYes";
    // Each question is answered as the close that asks it means to, its answer taken as it
    // comes: a step armed inside the question's call may close again and mean another.
    Log()->onCall = [this](const frame::RecordedCall& call) {
        // The user's step armed for the frame's close, once it has asked: at the first write
        // of the store that lets the view go (the frame hears of it by the DTM's save request
        // or audit event of a parameter), so that it runs inside that store. A store that
        // writes nothing has no such place: the function event of the view's unregistering
        // comes after the store, as the view goes. Only the close's own work is its store: a
        // read's value that the DTM stores meanwhile (the view's upload, a cyclic read, in a
        // call the frame's thread serves for the worker or in an answer of the bus) comes in
        // any wait, the question's own loop or the pages' unregistering after the store, where
        // the view can no longer store a choice.
        const bool parameterEvent = call.method == "OnAuditTrailEvent" &&
                                    call.text.find(u"AuditTrailVariableEvent") != std::u16string::npos;
        if (insideTheStore_ && (call.method == "SaveRequest" || parameterEvent) && InTheClosesOwnWork(call)) {
            const bool wasInTheStore = std::exchange(inTheClosesStore_, true);
            RunInside(*std::exchange(insideTheStore_, std::nullopt));
            inTheClosesStore_ = wasInTheStore;
            return;
        }
        // The view's upload stores what it reads from the device in the data set, also over what
        // a grid view stored there meanwhile (the frame's close of the IconView inside the
        // view's opening): that store is the user's word, noted as the DTM asks to save it.
        if (uploading_ && call.method == "SaveRequest" && call.thread == Log()->FrameThread())
            NoteStoredEntries();
        if (call.method != "UserDialog")
            return;
        // The answer the question is asked for; a step armed inside the question runs before it
        // is given, and a question that step asks is answered first. The question runs the
        // frame's loop, which carries out what the step left queued.
        const Answer answer = answering_;
        if (insideTheQuestion_) {
            RunInside(*std::exchange(insideTheQuestion_, std::nullopt));
            DispatchPending();
        }
        answers_.push_back(answer);
        Frame().dialogScript.push_back(ButtonOf(answer));
        if (!insideTheClose_)
            return;
        insideTheStore_ = std::exchange(insideTheClose_, std::nullopt);
        closeServed_ = ServingACall();
        armedAt_ = log_->Steps();
    };
    for (const auto& [id, value] : {std::pair{kTargetMode, kOutOfService}, std::pair{kMeasurementType, kAverage}}) {
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(access_->ApplyParameterValue(ScopedVariant(id).Get(), ScopedVariant(value).Get(), &done), S_OK);
        ASSERT_EQ(done, VARIANT_TRUE);
    }
}

bool ViewsWalk::ServingACall()
{
    DWORD caller = 0;
    return CoGetCallerTID(&caller) == S_OK;
}

bool ViewsWalk::InTheClosesOwnWork(const frame::RecordedCall& call)
{
    // The frame may carry out its posted close inside a worker's call it serves: the close's
    // store is then inside that call too.
    return call.thread == Log()->FrameThread() && !frame_->Answering() && ServingACall() == closeServed_;
}

void ViewsWalk::TearDown()
{
    Log()->onCall = nullptr;
    ViewsUnderADispatchingFrame::TearDown();
}

void ViewsWalk::BeginStep(const std::string& what)
{
    log_->Step(what);
    step_ = StepRecord{};
    step_.answers = answers_.size();
    step_.viewShown = ViewShown();
    answering_ = Answer::Yes;  // any question but a close's
}

void ViewsWalk::RunInside(const ViewsStep& step)
{
    step_.armedRan = true;
    log_->Note("inside the callback: " + Describe(ViewsStep{step.kind, ViewsStepPlace::Now, step.answer, step.pick}));
    // What the call made read-only before the user acts there went to the caller, not to the
    // user's own command; what the DTM holds already (a write of the view's in flight stores
    // its value first) is the user's stored word.
    NoteStoredChoices();
    NoteRefusalsShownInside();
    NoteSettledChoices();
    const bool wasNested = std::exchange(nested_, true);
    Act(step);
    nested_ = wasNested;
    NoteRefusalsShownInside();
    NoteSettledChoices();
    // What the DTM holds now is the user's word, whatever the call the step ran in stores after
    // it.
    NoteStoredChoices();
    NoteStoredEntries();
}

void ViewsWalk::Take(const ViewsStep& step)
{
    BeginStep(Describe(step));
    const std::size_t asked = Log()->CallsOf("UserDialog").size();
    if (step.place == ViewsStepPlace::Now || step.kind == ViewsStepKind::OpenView) {
        Act(step);
    } else if (step.place == ViewsStepPlace::InsideQuestion) {
        armedAt_ = log_->Steps();
        insideTheQuestion_ = step;
    } else {
        armedAt_ = log_->Steps();
        Arm(step);
    }
    Settle();
    FinishStep(asked);
    // The second walk closes the view from the frame more often right after an OK or Apply of
    // the user's that left it open.
    lastStayedOpen_ = step.place == ViewsStepPlace::Now &&
                      (step.kind == ViewsStepKind::Ok || step.kind == ViewsStepKind::Apply) && ViewShown();
}

void ViewsWalk::FinishStep(std::size_t asked)
{
    NoteDeclinedWrites();
    if (!tableId_.empty() && !Shows(tableId_))
        GridViewClosed(tableId_, "the TableView closed");
    if (!iconId_.empty() && !Shows(iconId_)) {
        log_->Note("the IconView closed");
        iconId_.clear();
    }
    if (Log()->CallsOf("UserDialog").size() > asked) {
        std::string answers;
        for (std::size_t at = step_.answers; at < answers_.size(); ++at)
            answers += std::string(answers.empty() ? "" : ", ") + AnswerButton(answers_[at]);
        log_->Note("the frame was asked " + std::to_string(Log()->CallsOf("UserDialog").size() - asked) +
                   " time(s), answered " + answers);
    }
    LearnFromClose();
}

void ViewsWalk::Arm(const ViewsStep& step)
{
    armed_ = step;
    During(CallbackOf(step.place), 1, [this] { RunInside(*std::exchange(armed_, std::nullopt)); });
}

bool ViewsWalk::StepArmed() const
{
    return (armed_ || insideTheStore_) && log_->Steps() < armedAt_ + kStepsArmed;
}

void ViewsWalk::End()
{
    for (const std::u16string* id : {&iconId_, &tableId_}) {
        if (!Shows(*id))
            continue;
        const std::u16string closing = *id;
        const bool icon = id == &iconId_;
        BeginStep(std::string("the walk ends: the frame closes the ") + (icon ? "IconView" : "TableView"));
        const std::size_t asked = Log()->CallsOf("UserDialog").size();
        if (icon)
            step_.frameClosedIconView = true;
        else
            tableDropping_ = true;
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(closing).Get(), &closed);
        Settle();
        // A step armed before may run inside this close too (the user's Close of the view,
        // answered No): the end learns from it as a step does.
        FinishStep(asked);
        CheckChoices();
    }
    if (ViewShown()) {
        BeginStep("the walk ends: the frame closes the view, answered Yes");
        const std::size_t asked = Log()->CallsOf("UserDialog").size();
        CloseFromTheFrame(Answer::Yes, std::nullopt);
        Settle();
        FinishStep(asked);
    }
    CheckChoices();
}

void ViewsWalk::Walk(std::initializer_list<ViewsStep> steps)
{
    for (const ViewsStep& step : steps) {
        Take(step);
        CheckChoices();
        if (::testing::Test::HasFailure())
            return;
    }
    End();
}

void ViewsWalk::Act(const ViewsStep& step)
{
    switch (step.kind) {
    case ViewsStepKind::OpenView:
        OpenView();
        return;
    case ViewsStepKind::ChooseChannel:
        Choose(kChannelRow, step.pick);
        return;
    case ViewsStepKind::ChooseMode:
        Choose(kModeRow, step.pick);
        return;
    case ViewsStepKind::ChooseOutputStatus:
        Choose(kOutputStatusRow, step.pick);
        return;
    case ViewsStepKind::ChooseSecondOutputStatus:
        Choose(kSecondOutputStatusRow, step.pick);
        return;
    case ViewsStepKind::ChooseOnPage:
        ChooseOnPage(step.pick);
        return;
    case ViewsStepKind::TypeInTableGroup:
        TypeInOtherGroup(true, step.pick);
        return;
    case ViewsStepKind::TypeInIconPage:
        TypeInOtherGroup(false, step.pick);
        return;
    case ViewsStepKind::SwitchPage:
        SwitchPage(step.pick);
        return;
    case ViewsStepKind::Apply:
        Press(kViewApplyId, step.answer);
        return;
    case ViewsStepKind::Ok:
        Press(kViewOkId, step.answer);
        return;
    case ViewsStepKind::Close:
        Press(kViewCancelId, step.answer);
        return;
    case ViewsStepKind::TableViewStore:
        StoreThroughTableView(step.pick);
        return;
    case ViewsStepKind::Document:
        BringDocument(step.pick);
        return;
    case ViewsStepKind::FrameCloses: {
        std::optional<ViewsStep> inside;
        if (step.insideTheClose)
            inside = ViewsStep{*step.insideTheClose, ViewsStepPlace::Now, Answer::Yes, step.pick};
        CloseFromTheFrame(step.answer, inside);
        return;
    }
    case ViewsStepKind::Language:
        SwitchLanguage();
        return;
    case ViewsStepKind::TypeInIconView:
        TypeInGrid(false, step.pick);
        return;
    case ViewsStepKind::TypeSensor2Bias:
        TypeSensor2Bias(step.pick);
        return;
    case ViewsStepKind::SwitchIconGroup:
        SwitchIconGroup(step.pick);
        return;
    case ViewsStepKind::CloseIconView:
        CloseIconView();
        return;
    case ViewsStepKind::TypeInTableView:
        TypeInGrid(true, step.pick);
        return;
    case ViewsStepKind::TableViewButton:
        PressInTableView(step.pick);
        return;
    case ViewsStepKind::FrameClosesGrid:
        FrameClosesGrid(step.pick);
        return;
    case ViewsStepKind::KeyOnAnUnusableCancel:
        KeyOnAnUnusableCancel(step.pick);
        return;
    case ViewsStepKind::ChooseSecondChannel:
        Choose(kSecondChannelRow, step.pick);
        return;
    case ViewsStepKind::ChooseSecondMode:
        Choose(kSecondModeRow, step.pick);
        return;
    case ViewsStepKind::DeclineWrite:
        DeclineWrite(step);
        return;
    }
}

HWND ViewsWalk::ViewWindow()
{
    for (const frame::HostedUserInterface& open : Host().Open())
        if (open.invokeId == invokeId_)
            return frame::WindowOf(open.control.Get());
    // Let go by the frame, the view is still on the screen while its close stores: the user
    // may still choose in it.
    if (inTheClosesStore_ && closingWindow_ != nullptr && IsWindow(closingWindow_))
        return closingWindow_;
    return nullptr;
}

bool ViewsWalk::ViewShown()
{
    return !invokeId_.empty() && std::any_of(Host().Open().begin(), Host().Open().end(), [&](const auto& open) {
               return open.invokeId == invokeId_;
           });
}

void ViewsWalk::OpenView()
{
    if (ViewShown()) {
        log_->Note("the view is open already");
        return;
    }
    const std::size_t progress = Log()->CallsOf("OnProgress").size();
    const bool wasUploading = std::exchange(uploading_, true);
    const frame::OpeningReport opened =
        Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize));
    if (opened.hr != S_OK || Host().Open().empty()) {
        uploading_ = wasUploading;
        log_->Note("not opened: " + frame::HresultText(opened.hr));
        return;
    }
    invokeId_ = Host().Open().back().invokeId;
    ++views_;
    // The view reads the device as it opens, and shows what it read over a choice made meanwhile.
    EXPECT_TRUE(PumpUntil([&] {
        const auto reports = Log()->CallsOf("OnProgress");
        return reports.size() > progress && reports.back().text.empty();
    }, kUntilAHang)) << "the view's upload never ended";
    uploading_ = wasUploading;
}

HWND ViewsWalk::RowControl(const WalkRow& row)
{
    HWND window = ViewWindow();
    if (window == nullptr)
        return nullptr;
    if (nested_) {
        // Inside the DTM's call a page shown now waits for reads that come when the call has
        // returned, so the user only chooses in a row already shown: waiting made the step
        // depend on the worker's timing, and cost the whole deadline when the page never came.
        HWND control = frame::UiDriver(window).Find(row.control);
        return control != nullptr && IsWindowVisible(control) ? control : nullptr;
    }
    if (PageGone(row)) {
        log_->Note("its page is not in the view: the measurement type leaves sensor 2 unused");
        return nullptr;
    }
    HWND tree = GetDlgItem(window, kPageTreeId);
    if (!PumpUntil([&] { return frame::SelectPath(tree, row.page); }))
        return nullptr;
    DispatchPending();
    // The page shows its rows once they are read. A store made meanwhile (a step armed for the
    // page's reads) may build the view's tree anew, which shows another page: then the row's
    // control stays hidden, and the user does not reach it.
    HWND control = nullptr;
    PumpUntil([&] {
        control = frame::UiDriver(window).Find(row.control);
        return (control != nullptr && IsWindowVisible(control)) || SelectedPage(tree) != row.page;
    });
    return control != nullptr && IsWindowVisible(control) ? control : nullptr;
}

std::u16string ViewsWalk::SelectedPage(HWND tree)
{
    const LRESULT selected = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    for (const frame::TreeEntry& entry : frame::TreeOf(tree))
        if (reinterpret_cast<LRESULT>(entry.item) == selected)
            return entry.path;
    return u"";
}

std::u16string ComboText(HWND combo, LRESULT index)
{
    char16_t text[128] = {};
    if (index < 0 || SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= 128)
        return u"";
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

std::u16string ShownIn(HWND combo) { return ComboText(combo, SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

std::u16string WithoutTrailingSpaces(std::u16string text)
{
    text.erase(text.find_last_not_of(u' ') + 1);
    return text;
}

std::u16string FieldText(HWND field)
{
    char16_t text[128] = {};
    GetWindowTextW(field, reinterpret_cast<LPWSTR>(text), 128);
    return WithoutTrailingSpaces(text);
}

std::optional<LONG> ValueOfItem(std::u16string_view text)
{
    static const std::pair<std::u16string_view, LONG> kItems[] = {
        {u"Primary Value", 281},        {u"Sensor 1 Value", 283}, {u"Sensor 2 Value", 284},
        {u"Internal Temperature", 342}, {u"AUTO", 8},             {u"MAN", 16},
        {u"Out of Service (O/S)", 128}, {u"Automatik", 8},        {u"Hand", 16},
        {u"Au\u00DFer Betrieb (O/S)", 128}};
    for (const auto& [item, value] : kItems)
        if (item == text)
            return value;
    return std::nullopt;
}

std::optional<LONG> ViewsWalk::ItemValue(const WalkRow& row, HWND combo, LRESULT index)
{
    if (row.values.empty())
        return ValueOfItem(ComboText(combo, index));
    const LONG value = static_cast<LONG>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    if (std::find(row.values.begin(), row.values.end(), value) == row.values.end())
        return std::nullopt;
    return value;
}

bool ViewsWalk::ShowsTheChoice(const UserChoice& choice)
{
    if (!choice.row->texts.empty())
        return ShownText(choice) == choice.text;
    return ItemValue(*choice.row, choice.control, SendMessageW(choice.control, CB_GETCURSEL, 0, 0)) == choice.value;
}

std::u16string ViewsWalk::ShownText(const UserChoice& choice)
{
    return choice.row->texts.empty() ? ShownIn(choice.control) : FieldText(choice.control);
}

bool ViewsWalk::Stored(const UserChoice& choice)
{
    return WithoutTrailingSpaces(ValueText(choice.row->id)) == choice.held &&
           (!choice.declined || DeviceHolds(choice.row->id, choice.held));
}

void ViewsWalk::Choose(const WalkRow& row, unsigned pick)
{
    if (!row.texts.empty()) {
        TypeInField(row, pick);
        return;
    }
    HWND combo = RowControl(row);
    if (combo == nullptr || !IsWindowEnabled(combo)) {
        log_->Note(combo == nullptr ? "the row is not shown" : "the row is read-only");
        return;
    }
    const std::u16string shown = ShownIn(combo);
    std::vector<std::u16string> items;
    std::vector<LONG> values;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (const std::optional<LONG> value = ItemValue(row, combo, i); ComboText(combo, i) != shown && value) {
            items.push_back(ComboText(combo, i));
            values.push_back(*value);
        }
    if (items.empty()) {
        log_->Note("nothing else to choose from \"" + Narrow(shown) + "\"");
        return;
    }
    const std::size_t at = pick % items.size();
    const std::u16string item = items[at];
    const bool chosen = frame::UiDriver(ViewWindow()).Choose(combo, item);
    DispatchPending();
    if (!chosen || ShownIn(combo) != item) {
        log_->Note("\"" + Narrow(item) + "\" not chosen: the box shows \"" + Narrow(ShownIn(combo)) + "\"");
        return;
    }
    const std::string held = std::to_string(values[at]);
    choices_[row.control] = UserChoice{&row,    item,          values[at], std::u16string(held.begin(), held.end()),
                                       combo,   log_->Steps(), views_,     std::nullopt, std::nullopt};
    log_->Note("chose \"" + Narrow(item) + "\" for " + std::to_string(row.id) + " over \"" + Narrow(shown) + "\"");
}

void ViewsWalk::TypeInField(const WalkRow& row, unsigned pick)
{
    HWND field = RowControl(row);
    if (field == nullptr || !IsWindowEnabled(field) || (GetWindowLongW(field, GWL_STYLE) & ES_READONLY) != 0) {
        log_->Note(field == nullptr ? "the row is not shown" : "the row is read-only");
        return;
    }
    const std::u16string shown = FieldText(field);
    std::vector<std::u16string> texts;
    for (const char16_t* text : row.texts)
        if (text != shown)
            texts.emplace_back(text);
    const std::u16string text = texts[pick % texts.size()];
    // The user selects what the field shows and types over it.
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    User().Type(text);
    DispatchPending();
    if (FieldText(field) != text) {
        log_->Note("\"" + Narrow(text) + "\" not typed: the field shows \"" + Narrow(FieldText(field)) + "\"");
        return;
    }
    choices_[row.control] = UserChoice{&row, text, 0, text, field, log_->Steps(), views_, std::nullopt, std::nullopt};
    log_->Note("typed \"" + Narrow(text) + "\" for " + std::to_string(row.id) + " over \"" + Narrow(shown) + "\"");
}

void ViewsWalk::SwitchPage(unsigned pick)
{
    HWND window = ViewWindow();
    if (window == nullptr) {
        log_->Note("no view is open");
        return;
    }
    std::vector<frame::TreeEntry> pages;
    for (const frame::TreeEntry& entry : frame::TreeOf(GetDlgItem(window, kPageTreeId)))
        if (entry.leaf)
            pages.push_back(entry);
    if (pages.empty())
        return;
    const frame::TreeEntry& page = pages[pick % pages.size()];
    log_->Note("shows \"" + Narrow(page.path) + "\"");
    frame::SelectPath(GetDlgItem(window, kPageTreeId), page.path);
    DispatchPending();
}

void ViewsWalk::Press(int button, Answer answer)
{
    HWND window = ViewWindow();
    if (window == nullptr) {
        log_->Note("no view is open");
        return;
    }
    HWND pressed = GetDlgItem(window, button);
    if (!CanPress(pressed))
        return;
    if (!nested_) {
        step_.userOk = step_.userOk || button == kViewOkId;
        step_.userApply = step_.userApply || button == kViewApplyId;
        step_.userClose = step_.userClose || button == kViewCancelId;
    }
    if (button == kViewCancelId)
        answering_ = answer;
    const UserInput input(*this);
    frame::UiDriver(window).Click(pressed);
    DispatchPending();
}

void ViewsWalk::KeyOnAnUnusableCancel(unsigned pick)
{
    HWND window = ViewWindow();
    ComPtr<IHostButtons> buttons;
    for (const frame::HostedUserInterface& open : Host().Open())
        if (open.invokeId == invokeId_)
            open.control.As(&buttons);
    if (window == nullptr || buttons == nullptr) {
        log_->Note("no view is open");
        return;
    }
    HWND cancel = GetDlgItem(window, kViewCancelId);
    HWND tree = GetDlgItem(window, kPageTreeId);
    const UserInput input(*this);
    switch (pick % 3) {
    case 0:
        buttons->ShowButton(1, FALSE);
        SetFocus(tree);
        User().Press(VK_ESCAPE);
        DispatchPending();
        buttons->ShowButton(1, TRUE);
        break;
    case 1:
        // The user has tabbed to Cancel, which took the default style; the frame then disables it.
        SetFocus(cancel);
        SendMessageW(GetDlgItem(window, kViewOkId), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        SendMessageW(cancel, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        buttons->EnableButton(1, FALSE);
        SetFocus(tree);
        User().Press(VK_RETURN);
        DispatchPending();
        buttons->EnableButton(1, TRUE);
        break;
    default: {
        RECT place{};
        GetWindowRect(window, &place);
        SetWindowPos(window, nullptr, 0, 0, 120, 60, SWP_NOMOVE | SWP_NOZORDER);
        DispatchPending();
        SetFocus(tree);
        User().Press(VK_ESCAPE);
        DispatchPending();
        SetWindowPos(window, nullptr, 0, 0, place.right - place.left, place.bottom - place.top, SWP_NOMOVE | SWP_NOZORDER);
        DispatchPending();
        break;
    }
    }
    log_->Note(ViewShown() ? "the view stays open" : "the view closed");
}

bool ViewsWalk::CanPress(HWND button)
{
    // A click reaches only a button the user can see and press: one under another window (a
    // view the frame shows over it), or disabled, does nothing.
    RECT place{};
    GetWindowRect(button, &place);
    const POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    if (WindowFromPoint(middle) == button && IsWindowEnabled(button))
        return true;
    log_->Note("the button cannot be pressed");
    return false;
}

void ViewsWalk::CloseFromTheFrame(Answer answer, std::optional<ViewsStep> inside)
{
    if (!ViewShown()) {
        log_->Note("no view is open");
        return;
    }
    answering_ = answer;
    step_.frameClosedView = true;
    insideTheClose_ = inside;
    closingWindow_ = ViewWindow();
    VARIANT_BOOL closed = VARIANT_FALSE;
    const HRESULT hr = Host().Close(ScopedBstr(invokeId_).Get(), &closed);
    log_->Note("the frame's Close answered " + frame::HresultText(hr));
}

std::optional<Answer> ViewsWalk::LastAnswer() const
{
    if (answers_.size() <= step_.answers)
        return std::nullopt;
    return answers_.back();
}

void ViewsWalk::LearnFromClose()
{
    if (!step_.viewShown || ViewShown())
        return;
    if (insideTheClose_) {
        log_->Note("the close asked nothing: the step armed inside it was not made");
        insideTheClose_.reset();
    }
    if (insideTheStore_) {
        log_->Note("the close stored nothing: the step armed inside it was not made");
        insideTheStore_.reset();
    }
    const std::optional<Answer> last = LastAnswer();
    if (last == Answer::No || last == Answer::Cancel) {
        // The last word on the pages was No, or the frame's close answered Cancel (which goes
        // ahead all the same): what they held is dropped by the user's answer.
        if (!choices_.empty())
            log_->Note(std::string("the view closed after a question answered ") + AnswerButton(*last) +
                       ": the choices are given up");
        choices_.clear();
        return;
    }
    if (!step_.frameClosedView)
        return;
    // Let go by the frame, the view cannot stay open to show a choice whose row the DTM made
    // read-only meanwhile, whatever the answer and whoever wrote: that choice went out of reach
    // with the view, and the frame's close may close over any refusal.
    for (auto it = choices_.begin(); it != choices_.end();) {
        const UserChoice& choice = it->second;
        const std::string what = "the choice \"" + Narrow(choice.text) + "\" for " + std::to_string(choice.row->id);
        if (choice.refused) {
            log_->Note("the frame's close closed over the refused " + what);
            it = choices_.erase(it);
        } else if (!DtmLetsEdit(choice.row->id)) {
            log_->Note("the DTM holds " + std::to_string(choice.row->id) + " out of reach: " + what +
                       " went with the view the frame let go");
            it = choices_.erase(it);
        } else {
            ++it;
        }
    }
}

LONG ViewsWalk::DtmFlags(ULONG id) { return static_cast<LONG>(StateFlags(id)); }

bool ViewsWalk::DtmLetsEdit(ULONG id)
{
    const LONG flags = DtmFlags(id);
    return (flags & 0x01) != 0 && (flags & 0x08) == 0;
}

void ViewsWalk::StoreThroughTableView(unsigned pick)
{
    std::u16string value = kMeasurementTypes[pick % 3];
    if (value == ValueText(kMeasurementType))
        value = kMeasurementTypes[(pick + 1) % 3];
    if (Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0)).hr !=
        S_OK) {
        log_->Note("the TableView did not open");
        return;
    }
    DispatchPending();
    const std::u16string table = Host().Open().back().invokeId;
    HWND window = frame::WindowOf(Host().Open().back().control.Get());
    bool typed = false;
    for (const frame::TreeEntry& entry : frame::TreeOf(GetDlgItem(window, kGroupTreeId))) {
        SendMessageW(GetDlgItem(window, kGroupTreeId), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
        DispatchPending();
        if (frame::TypeIntoGrid(GetDlgItem(window, kTableGridId), "trans1_SENSOR_MEAS_TYPE", "Sensor Measurement Type",
                                value)) {
            typed = true;
            break;
        }
    }
    DispatchPending();
    if (typed) {
        frame::UiDriver(window).Click(GetDlgItem(window, kViewOkId));
        DispatchPending();
    }
    log_->Note("the TableView " + std::string(typed ? "typed " + Narrow(value) + " and pressed OK" : "had no line to type in") +
               ": the DTM holds " + Narrow(ValueText(kMeasurementType)));
    if (std::any_of(Host().Open().begin(), Host().Open().end(), [&](const auto& open) { return open.invokeId == table; })) {
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(table).Get(), &closed);
    }
    if (ValueText(kMeasurementType) == value)
        StoredByOthers(kMeasurementType, "the TableView");
}

void ViewsWalk::BringDocument(unsigned pick)
{
    const bool mode = pick % 2 == 1;
    const ULONG id = mode ? kTargetMode : kMeasurementType;
    const char16_t* name = mode ? u"name=\"func1_TARGET_MODE\"" : u"name=\"trans1_SENSOR_MEAS_TYPE\"";
    std::u16string value = mode ? kModes[pick / 2 % 3] : kMeasurementTypes[pick / 2 % 3];
    const std::u16string held = ValueText(id);
    if (value == held)
        value = mode ? kModes[(pick / 2 + 1) % 3] : kMeasurementTypes[(pick / 2 + 1) % 3];
    std::u16string document;
    if (configured_->GetParameters(&document) != S_OK) {
        log_->Note("GetParameters failed");
        return;
    }
    const std::size_t variable = document.find(name);
    const std::size_t end = document.find(u"</fdt:DtmVariable>", variable);
    const std::u16string attribute = u"=\"" + held + u"\"";
    const std::size_t at = variable == std::u16string::npos ? variable : document.find(attribute, variable);
    if (at == std::u16string::npos || at > end) {
        log_->Note("the document holds no " + std::to_string(id));
        return;
    }
    document.replace(at, attribute.size(), u"=\"" + value + u"\"");
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = configured_->SetParameters(document, &result);
    log_->Note("SetParameters bringing " + std::to_string(id) + " = " + Narrow(value) + " answered " +
               frame::HresultText(hr) + (result == VARIANT_TRUE ? " TRUE" : " FALSE") + ": the DTM holds " +
               Narrow(ValueText(id)));
    if (ValueText(id) == value)
        StoredByOthers(id, "the frame's document");
}

void ViewsWalk::SwitchLanguage()
{
    const LONG language = german_ ? 1033 : 1031;
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = dtm_->SetLanguage(language, &done);
    log_->Note("SetLanguage(" + std::to_string(language) + ") answered " + frame::HresultText(hr) +
               (done == VARIANT_TRUE ? " TRUE" : " FALSE"));
    if (hr == S_OK && done == VARIANT_TRUE)
        german_ = !german_;
}

void ViewsWalk::NoteStoredChoices()
{
    for (auto it = choices_.begin(); it != choices_.end();) {
        if (!Stored(it->second)) {
            ++it;
            continue;
        }
        log_->Note("the choice \"" + Narrow(it->second.text) + "\" for " + std::to_string(it->second.row->id) +
                   " is stored");
        it = choices_.erase(it);
    }
}

void ViewsWalk::StoredByOthers(ULONG id, const std::string& who)
{
    // The views keep what the user chose or typed over another's store, and a later OK or store
    // of theirs stores it: it is followed on.
    for (const auto& [combo, choice] : choices_)
        if (choice.row->id == id)
            log_->Note(who + " stored " + std::to_string(id) + " under the user's choice \"" + Narrow(choice.text) +
                       "\", which the view keeps");
    for (const auto& [key, entry] : entries_)
        if (key.second == id)
            log_->Note(who + " stored " + std::to_string(id) + " under the user's entry \"" + Narrow(entry.text) +
                       "\", which the view keeps");
}

void ViewsWalk::Settle()
{
    if (nested_)
        return;
    DispatchPending();
    EXPECT_TRUE(PumpUntil([&] { return Host().Closing() == 0; }, kUntilAHang)) << "a view never closed";
}

}  // namespace k7140::test
