// The walk's steps in the IconView and the TableView: the user types values from a table into
// a row of the view's grid (and, in the second walk, sensor 2's bias into the IconView's
// "Sensor2" page), switches the IconView's groups (which stores its pages), presses the views'
// buttons, and the frame closes them.
#include <algorithm>
#include <vector>

#include "lib/ui_driver.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "walk/views_walk_world.h"

namespace k7140::test {
namespace {

// The function call the host is given to open the IconView in IconViewWindow.
constexpr LONG kOfflineParameterize = 150;
constexpr int kInformationGrid = 6005;  // the grid of an IconView page

// The rows the user types in, on the IconView's "Analog Input 1" page and in one group of the
// TableView: the first AI block's filter time (0 to 500 s), with the texts the user types and
// the value each stores, or its refusal.
struct TypedValue {
    const char16_t* text;
    const char16_t* stores;  // null: refused
};
// Name and label together find the row's line through frame::GridLine, in either view's grid.
struct TypedRow {
    ULONG id;
    const char* name;
    const char* label;
    std::vector<TypedValue> values;
};
// TypeInGrid picks the row by pick % 2 and the value by pick / 2 modulo that row's count: pick 7
// gives row 1 (7 % 2) and value 7 / 2 % 2 = 1, the text "3", which the row refuses.
const TypedRow kTypedRows[] = {
    {884, "func1_PV_FTIME", "Filter Time Const",
     {{u"4.5", u"4.5"}, {u"5.5", u"5.5"}, {u"12", u"12"}, {u"600", nullptr}, {u"-1", nullptr}}},
    {879, "func1_LIN_TYPE", "Characterization Type", {{u"0", u"0"}, {u"3", nullptr}}},
};
// The row by whose line the walk finds the page or the group that shows the rows.
const TypedRow& kShownRow = kTypedRows[0];
// Sensor 2's bias, on the IconView's "Sensor2" page of the transducer group, which the
// measurement type 220 takes out of reach (and its tab away); the TableView has no line of it.
const TypedRow kSensor2Bias{438, "trans1_BIAS_2", "Bias", {{u"1.5", u"1.5"}, {u"2.5", u"2.5"}, {u"x", nullptr}}};
// The index in the IconView's group list whose selection brings the "Sensor2" tab.
constexpr int kTransducerGroup = 1;

// Turns UTF-16 text into UTF-8 for the log's notes.
std::string Narrow(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

// The grid of the IconView's page shown.
HWND ShownIconGrid(HWND view)
{
    // Takes the first visible child of the page area as the shown page; its grid control may be
    // missing, which gives null.
    for (HWND page = ::GetWindow(GetDlgItem(view, kIconViewPageAreaId), GW_CHILD); page != nullptr;
         page = ::GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page))
            return GetDlgItem(page, kInformationGrid);
    return nullptr;
}

}  // namespace

GridViewsOpen ViewsWalk::GridViews()
{
    // A snapshot of which grid views the host has open, with the counters the walk keeps about
    // them.
    return GridViewsOpen{true, Shows(iconId_), Shows(tableId_), lastStayedOpen_, pages_, declines_};
}

bool ViewsWalk::Shows(const std::u16string& invokeId)
{
    // An empty id means the view was never opened here or was let go (GridViewClosed clears
    // tableId_), so it counts as not shown without a search.
    return !invokeId.empty() && std::any_of(Host().Open().begin(), Host().Open().end(), [&](const auto& open) {
               return open.invokeId == invokeId;
           });
}

// Null when the host no longer holds the view; callers check before sending it messages.
HWND ViewsWalk::WindowOfView(const std::u16string& invokeId)
{
    for (const frame::HostedUserInterface& open : Host().Open())
        if (open.invokeId == invokeId)
            return frame::WindowOf(open.control.Get());
    return nullptr;
}

HWND ViewsWalk::IconViewWindow()
{
    // Opens the IconView on demand; while nested_ is set nothing is opened and the caller gets
    // null.
    if (!Shows(iconId_)) {
        if (nested_)
            return nullptr;
        const frame::OpeningReport opened =
            Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize));
        if (opened.hr != S_OK || Host().Open().empty()) {
            log_->Note("the IconView did not open: " + frame::HresultText(opened.hr));
            return nullptr;
        }
        // The new view is taken to be the last entry of the host's open list.
        iconId_ = Host().Open().back().invokeId;
        log_->Note("opened the IconView");
        EXPECT_TRUE(WorkerToldAll(u"the view opened"));
    }
    return WindowOfView(iconId_);
}

HWND ViewsWalk::IconViewTab(int group, std::u16string_view title)
{
    HWND view = WindowOfView(iconId_);
    // Selecting a group stores the shown pages and may close the view, so the view is checked
    // again before its tabs are read.
    frame::SelectListItem(GetDlgItem(view, kIconViewGroupListId), group);
    DispatchPending();
    if (!Shows(iconId_))
        return nullptr;
    HWND tabs = GetDlgItem(view, kIconViewTabControlId);
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int tab = 0; tab < count; ++tab)
        if (frame::TabTitle(tabs, tab) == title) {
            frame::FocusTab(tabs, tab);
            DispatchPending();
            return ShownIconGrid(view);
        }
    return nullptr;
}

// Always the filter-time row, looked for on the "Analog Input 1" page.
HWND ViewsWalk::GridRow(bool table) { return GridRowOf(table, kShownRow.name, kShownRow.label, u"Analog Input 1"); }

HWND ViewsWalk::GridRowOf(bool table, const char* name, const char* label, std::u16string_view tab)
{
    if (!table) {
        HWND view = IconViewWindow();
        if (view == nullptr)
            return nullptr;
        // A label may stand on two pages (the two AI blocks'): the page must be the row's.
        HWND tabs = GetDlgItem(view, kIconViewTabControlId);
        HWND shown = ShownIconGrid(view);
        const int selected = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
        if (shown != nullptr && frame::TabTitle(tabs, selected) == tab &&
            !frame::GridLine(shown, name, label).empty())
            return shown;
        if (nested_)
            return nullptr;
        // Tries groups 0 to 2; the search stops at the first tab with the title, giving null if
        // the row is not on that page.
        for (int group = 0; group < 3; ++group) {
            frame::SelectListItem(GetDlgItem(view, kIconViewGroupListId), group);
            DispatchPending();
            if (!Shows(iconId_))
                return nullptr;
            // The tab control is read again after each group selection.
            HWND tabs = GetDlgItem(view, kIconViewTabControlId);
            const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
            for (int at = 0; at < count; ++at)
                if (frame::TabTitle(tabs, at) == tab) {
                    frame::FocusTab(tabs, at);
                    DispatchPending();
                    HWND grid = ShownIconGrid(view);
                    return grid != nullptr && !frame::GridLine(grid, name, label).empty() ? grid : nullptr;
                }
        }
        return nullptr;
    }
    // Opens the TableView by class name on demand, with tableDropping_ reset so a new view's
    // entries are not taken as given up.
    if (!Shows(tableId_)) {
        if (nested_)
            return nullptr;
        const frame::OpeningReport opened =
            Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0));
        if (opened.hr != S_OK || Host().Open().empty()) {
            log_->Note("the TableView did not open: " + frame::HresultText(opened.hr));
            return nullptr;
        }
        tableId_ = Host().Open().back().invokeId;
        tableDropping_ = false;
        log_->Note("opened the TableView");
        EXPECT_TRUE(WorkerToldAll(u"the view opened"));
    }
    HWND view = WindowOfView(tableId_);
    HWND grid = GetDlgItem(view, kTableGridId);
    // The group shown now is tried first; otherwise each tree item is selected in turn, and the
    // last one stays selected when no group shows the row.
    if (!frame::GridLine(grid, name, label).empty())
        return grid;
    if (nested_)
        return nullptr;
    for (const frame::TreeEntry& entry : frame::TreeOf(GetDlgItem(view, kGroupTreeId))) {
        SendMessageW(GetDlgItem(view, kGroupTreeId), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
        DispatchPending();
        if (!frame::GridLine(grid, name, label).empty())
            return grid;
    }
    return nullptr;
}

void ViewsWalk::TypeInGrid(bool table, unsigned pick)
{
    HWND grid = GridRow(table);
    const TypedRow& row = kTypedRows[pick % std::size(kTypedRows)];
    // The row index consumes pick % 2, so the value index uses what is left of pick.
    const TypedValue& typed = row.values[pick / std::size(kTypedRows) % row.values.size()];
    TypeInto(grid, table, row.id, row.name, row.label, typed.text, typed.stores);
}

void ViewsWalk::TypeSensor2Bias(unsigned pick)
{
    HWND view = IconViewWindow();
    if (view == nullptr) {
        log_->Note("no IconView is open");
        return;
    }
    HWND grid = ShownIconGrid(view);
    // Moves to the "Sensor2" tab only when the shown grid lacks the row; the grid may still be
    // null, and TypeInto then just notes it.
    if ((grid == nullptr || frame::GridLine(grid, kSensor2Bias.name, kSensor2Bias.label).empty()) && !nested_)
        grid = IconViewTab(kTransducerGroup, u"Sensor2");
    const TypedValue& typed = kSensor2Bias.values[pick % kSensor2Bias.values.size()];
    TypeInto(grid, false, kSensor2Bias.id, kSensor2Bias.name, kSensor2Bias.label, typed.text, typed.stores);
}

void ViewsWalk::TypeInto(HWND grid, bool table, ULONG id, const char* name, const char* label, const char16_t* text,
                         const char16_t* stores)
{
    // A null grid gives an empty line, so a row not shown and a missing grid end the same way.
    const std::string line = grid == nullptr ? std::string() : frame::GridLine(grid, name, label);
    if (line.empty()) {
        log_->Note("the row is not shown");
        return;
    }
    // Only a line marked editable is typed into: a read-only row leaves no entry to follow.
    if (line.find("editable") == std::string::npos) {
        log_->Note("the row is read-only: " + line);
        return;
    }
    frame::TypeIntoGrid(grid, name, label, text);
    DispatchPending();
    GridEntry entry;
    entry.id = id;
    entry.name = name;
    entry.label = label;
    entry.text = text;
    // A refused text leaves stores empty, which the checks read as a refusal being due.
    if (stores != nullptr)
        entry.stores = stores;
    entry.view = table ? tableId_ : iconId_;
    entry.table = table;
    entry.grid = grid;
    entry.step = log_->Steps();
    // Keyed by view and id, so typing the same row again in the same view replaces the earlier
    // entry.
    entries_[{entry.view, id}] = entry;
    log_->Note("typed \"" + Narrow(text) + "\" for " + std::to_string(id) + ": " + frame::GridLine(grid, name, label));
}

void ViewsWalk::SwitchIconGroup(unsigned pick)
{
    HWND view = WindowOfView(iconId_);
    if (view == nullptr) {
        log_->Note("no IconView is open");
        return;
    }
    HWND list = GetDlgItem(view, kIconViewGroupListId);
    const int selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // Moves one or two groups on, modulo 3: selected 2 with pick 1 gives (2 + 1 + 1) % 3 = 1; with
    // no selection (-1) it gives group 0 or 1.
    const int group = (selected + 1 + static_cast<int>(pick % 2)) % 3;
    log_->Note("group " + std::to_string(selected) + " to " + std::to_string(group));
    // Switching groups stores the IconView's pages, so the step is marked as storing that view's
    // grid.
    if (!nested_)
        step_.gridStored = iconId_;
    frame::SelectListItem(list, group);
    DispatchPending();
}

void ViewsWalk::CloseIconView()
{
    HWND view = WindowOfView(iconId_);
    if (view == nullptr) {
        log_->Note("no IconView is open");
        return;
    }
    // A button the user could not press ends the step with nothing done.
    if (!CanPress(GetDlgItem(view, kIconViewCloseId)))
        return;
    if (!nested_) {
        step_.gridStored = iconId_;
        step_.userIconClose = true;
    }
    const UserInput input(*this);
    frame::UiDriver(view).Click(GetDlgItem(view, kIconViewCloseId));
    DispatchPending();
}

void ViewsWalk::PressInTableView(unsigned pick)
{
    HWND view = WindowOfView(tableId_);
    if (view == nullptr) {
        log_->Note("no TableView is open");
        return;
    }
    // pick % 3 gives Apply, OK or Cancel; DeclineWrite passes 0 or 1, so it only ever presses
    // Apply or OK.
    const int button = pick % 3 == 0 ? kViewApplyId : pick % 3 == 1 ? kViewOkId : kViewCancelId;
    if (!CanPress(GetDlgItem(view, button)))
        return;
    // Set before the click, since the close it causes reaches GridViewClosed during the dispatch.
    tableDropping_ = button == kViewCancelId;  // what OK or Apply closes over is no Cancel's
    if (!nested_ && button != kViewCancelId)
        step_.gridStored = tableId_;
    const UserInput input(*this);
    frame::UiDriver(view).Click(GetDlgItem(view, button));
    DispatchPending();
}

void ViewsWalk::FrameClosesGrid(unsigned pick)
{
    // An odd pick closes the TableView, an even one the IconView.
    const bool table = pick % 2 == 1;
    const std::u16string id = table ? tableId_ : iconId_;
    if (!Shows(id)) {
        log_->Note("that view is not open");
        return;
    }
    if (table)
        tableDropping_ = true;
    else
        step_.frameClosedIconView = true;
    VARIANT_BOOL closed = VARIANT_FALSE;
    // The close's out value is not read; only its HRESULT is logged.
    const HRESULT hr = Host().Close(ScopedBstr(id).Get(), &closed);
    log_->Note("the frame's Close answered " + frame::HresultText(hr));
}

void ViewsWalk::GridViewClosed(const std::u16string& invokeId, const std::string& how)
{
    log_->Note(how);
    // Entries are given up only for a TableView dropped by Cancel or the frame; the flag is
    // cleared after every close so the next one starts unset.
    for (auto& [key, entry] : entries_)
        if (entry.view == invokeId && entry.table && tableDropping_)
            entry.givenUp = true;
    tableDropping_ = false;
    if (invokeId == tableId_)
        tableId_.clear();
}

void ViewsWalk::NoteStoredEntries()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry stays followed while it has no stored value, the DTM's text (trailing spaces
        // dropped) differs, or a declined write has not reached the device.
        if (!it->second.stores || WithoutTrailingSpaces(ValueText(it->second.id)) != *it->second.stores ||
            (it->second.declined && !DeviceHolds(it->second.id, *it->second.stores))) {
            ++it;
            continue;
        }
        log_->Note("the entry \"" + Narrow(it->second.text) + "\" for " + std::to_string(it->second.id) + " is stored");
        it = entries_.erase(it);
    }
}

}  // namespace k7140::test
