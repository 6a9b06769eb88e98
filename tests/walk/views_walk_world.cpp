#include "walk/views_walk_world.h"

#include <algorithm>

#include "lib/ui_driver.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"

namespace k7140::test {
namespace {

constexpr LONG kOnlineParameterize = 149;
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

}  // namespace

namespace {

const WalkRow kChannelRow{882, u"Device\\Change Channel\\AI Block Channel 1", 4145};
const WalkRow kModeRow{kTargetMode, u"Device\\Device Mode\\Analog Input 1 Block Mode", 4125};

}  // namespace

void ViewsWalk::SetUp()
{
    log_.emplace(GetParam());
    random_.emplace(GetParam());
    ViewsUnderADispatchingFrame::SetUp();
    if (HasFatalFailure())
        return;
    Frame().dialogButton = u"buttonYes";
    for (const auto& [id, value] : {std::pair{kTargetMode, kOutOfService}, std::pair{kMeasurementType, kAverage}}) {
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(access_->ApplyParameterValue(ScopedVariant(id).Get(), ScopedVariant(value).Get(), &done), S_OK);
        ASSERT_EQ(done, VARIANT_TRUE);
    }
}

void ViewsWalk::Take(const ViewsStep& step)
{
    log_->Step(Describe(step));
    const std::size_t asked = Log()->CallsOf("UserDialog").size();
    pendingClose_.reset();
    const bool shown = ViewShown();
    Frame().dialogButton = u"buttonYes";  // any question but a close's
    if (step.place == ViewsStepPlace::Now || step.kind == ViewsStepKind::OpenView) {
        Act(step);
    } else {
        armedAt_ = log_->Steps();
        During(CallbackOf(step.place), 1, [this, step] {
            log_->Note("inside the callback: " + Describe(ViewsStep{step.kind, ViewsStepPlace::Now, step.answer, step.pick}));
            // What the call made read-only or refused before the user acts there went to the
            // caller, not to the user's own command; what the DTM holds already (a write of the
            // view's in flight stores its value first) is the user's stored word.
            NoteStoredChoices();
            NoteSettledChoices();
            nested_ = true;
            Act(step);
            nested_ = false;
            NoteSettledChoices();
            // What the DTM holds now is the user's word, whatever the call the step ran in
            // stores after it.
            NoteStoredChoices();
            NoteStoredEntries();
        });
    }
    Settle();
    if (!tableId_.empty() && !Shows(tableId_))
        GridViewClosed(tableId_, "the TableView closed");
    if (!iconId_.empty() && !Shows(iconId_)) {
        log_->Note("the IconView closed");
        iconId_.clear();
    }
    if (Log()->CallsOf("UserDialog").size() > asked)
        log_->Note("the frame was asked " + std::to_string(Log()->CallsOf("UserDialog").size() - asked) + " time(s)");
    if (shown && !ViewShown() && !pendingClose_)
        log_->Note("the view closed");
    LearnFromClose();
}

bool ViewsWalk::StepArmed() const { return !DuringDone() && log_->Steps() < armedAt_ + kStepsArmed; }

void ViewsWalk::End()
{
    for (const std::u16string* id : {&iconId_, &tableId_}) {
        if (!Shows(*id))
            continue;
        const std::u16string closing = *id;
        log_->Step(std::string("the walk ends: the frame closes the ") + (id == &iconId_ ? "IconView" : "TableView"));
        if (id == &tableId_)
            tableDropping_ = true;
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(closing).Get(), &closed);
        Settle();
        if (id == &tableId_ && !Shows(closing))
            GridViewClosed(closing, "the TableView closed");
        CheckChoices();
    }
    if (ViewShown()) {
        log_->Step("the walk ends: the frame closes the view, answered Yes");
        pendingClose_.reset();
        CloseFromTheFrame(Answer::Yes);
        Settle();
        LearnFromClose();
    }
    CheckChoices();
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
    case ViewsStepKind::FrameCloses:
        CloseFromTheFrame(step.answer);
        return;
    case ViewsStepKind::Language:
        SwitchLanguage();
        return;
    case ViewsStepKind::TypeInIconView:
        TypeInGrid(false, step.pick);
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
    }
}

HWND ViewsWalk::ViewWindow()
{
    for (const frame::HostedUserInterface& open : Host().Open())
        if (open.invokeId == invokeId_)
            return frame::WindowOf(open.control.Get());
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
    const frame::OpeningReport opened =
        Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize));
    if (opened.hr != S_OK || Host().Open().empty()) {
        log_->Note("not opened: " + frame::HresultText(opened.hr));
        return;
    }
    invokeId_ = Host().Open().back().invokeId;
    ++views_;
    // The view reads the device as it opens, and shows what it read over a choice made meanwhile.
    EXPECT_TRUE(PumpUntil([&] {
        const auto reports = Log()->CallsOf("OnProgress");
        return reports.size() > progress && reports.back().text.empty();
    })) << "the view's upload never ended";
}

HWND ViewsWalk::RowCombo(const WalkRow& row)
{
    HWND window = ViewWindow();
    if (window == nullptr)
        return nullptr;
    if (nested_) {
        // Inside the DTM's call a page shown now waits for reads that come when the call has
        // returned, so the user only chooses in a row already shown: waiting made the step
        // depend on the worker's timing, and cost the whole deadline when the page never came.
        HWND combo = frame::UiDriver(window).Find(row.combo);
        return combo != nullptr && IsWindowVisible(combo) ? combo : nullptr;
    }
    if (!PumpUntil([&] { return frame::SelectPath(GetDlgItem(window, kPageTreeId), row.page); }))
        return nullptr;
    DispatchPending();
    HWND combo = nullptr;
    PumpUntil([&] {
        combo = frame::UiDriver(window).Find(row.combo);
        return combo != nullptr && IsWindowVisible(combo);
    });
    return combo;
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

void ViewsWalk::Choose(const WalkRow& row, unsigned pick)
{
    HWND combo = RowCombo(row);
    if (combo == nullptr || !IsWindowEnabled(combo)) {
        log_->Note(combo == nullptr ? "the row is not shown" : "the row is read-only");
        return;
    }
    const std::u16string shown = ShownIn(combo);
    std::vector<std::u16string> items;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (ComboText(combo, i) != shown && ValueOfItem(ComboText(combo, i)))
            items.push_back(ComboText(combo, i));
    if (items.empty()) {
        log_->Note("nothing else to choose from \"" + Narrow(shown) + "\"");
        return;
    }
    const std::u16string item = items[pick % items.size()];
    const bool chosen = frame::UiDriver(ViewWindow()).Choose(combo, item);
    DispatchPending();
    if (!chosen || ShownIn(combo) != item) {
        log_->Note("\"" + Narrow(item) + "\" not chosen: the box shows \"" + Narrow(ShownIn(combo)) + "\"");
        return;
    }
    choices_[row.id] = UserChoice{item, *ValueOfItem(item), combo, log_->Steps(), views_};
    log_->Note("chose \"" + Narrow(item) + "\" for " + std::to_string(row.id) + " over \"" + Narrow(shown) + "\"");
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
    // A click reaches only a button the user can see and press: one under another window,
    // or disabled, does nothing, and a close the user cancelled before goes on.
    HWND pressed = GetDlgItem(window, button);
    RECT place{};
    GetWindowRect(pressed, &place);
    const POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    if (WindowFromPoint(middle) != pressed || !IsWindowEnabled(pressed)) {
        log_->Note("the button cannot be pressed");
        return;
    }
    if (button == kViewOkId || button == kViewCancelId)
        closeCancelled_ = false;
    if (button == kViewCancelId)
        Asking(answer, false);
    frame::UiDriver(window).Click(pressed);
    DispatchPending();
}

void ViewsWalk::CloseFromTheFrame(Answer answer)
{
    if (!ViewShown()) {
        log_->Note("no view is open");
        return;
    }
    Asking(answer, true);
    VARIANT_BOOL closed = VARIANT_FALSE;
    const HRESULT hr = Host().Close(ScopedBstr(invokeId_).Get(), &closed);
    log_->Note("the frame's Close answered " + frame::HresultText(hr));
}

void ViewsWalk::Asking(Answer answer, bool byTheFrame)
{
    Frame().dialogButton = std::u16string(u"button") + (answer == Answer::Yes  ? u"Yes"
                                                        : answer == Answer::No ? u"No"
                                                                               : u"Cancel");
    pendingClose_ = PendingClose{Log()->CallsOf("UserDialog").size(), answer, byTheFrame, closeCancelled_};
}

void ViewsWalk::LearnFromClose()
{
    if (!pendingClose_)
        return;
    const PendingClose close = *pendingClose_;
    pendingClose_.reset();
    Frame().dialogButton = u"buttonYes";
    const bool asked = Log()->CallsOf("UserDialog").size() > close.asked;
    const bool closed = !ViewShown();
    if (closed)
        log_->Note("the view closed");
    if (asked && close.answer == Answer::Cancel && !close.byTheFrame && !closed)
        closeCancelled_ = true;
    const bool givenUp = (asked && close.answer == Answer::No) || (close.byTheFrame && !asked && close.cancelledBefore);
    // Let go by the frame, the view cannot stay open to show a channel that its own write of
    // the mode made read-only (the mode's page is applied first): that choice goes with it.
    if (closed && close.byTheFrame && close.answer == Answer::Yes && choices_.count(kChannelRow.id) != 0 &&
        ValueText(kTargetMode) != std::u16string(kModes[2]) && !givenUp) {
        log_->Note("the mode stored by the frame's close made the channel read-only: its choice goes with the view");
        choices_.erase(kChannelRow.id);
    }
    if (closed && givenUp && !choices_.empty()) {
        log_->Note(asked ? "the user answered No: the choices are given up" : "the frame closed the view after Cancel");
        choices_.clear();
    }
    if (closed)
        closeCancelled_ = false;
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
        const std::string value = std::to_string(it->second.value);
        if (ValueText(it->first) != std::u16string(value.begin(), value.end())) {
            ++it;
            continue;
        }
        log_->Note("the choice \"" + Narrow(it->second.text) + "\" for " + std::to_string(it->first) + " is stored");
        it = choices_.erase(it);
    }
}

void ViewsWalk::StoredByOthers(ULONG id, const std::string& who)
{
    if (choices_.erase(id) != 0)
        log_->Note(who + " stored " + std::to_string(id) + " over the user's choice");
}

void ViewsWalk::Settle()
{
    if (nested_)
        return;
    DispatchPending();
    EXPECT_TRUE(PumpUntil([&] { return Host().Closing() == 0; })) << "a view never closed";
}

}  // namespace k7140::test
