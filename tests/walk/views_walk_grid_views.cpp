// The walk's steps in the IconView and the TableView: the user types values from a table into
// a row of the view's grid, switches the IconView's groups (which stores its pages), presses
// the views' buttons, and the frame closes them.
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

constexpr LONG kOfflineParameterize = 150;
constexpr int kInformationGrid = 6005;  // the grid of an IconView page

// The rows the user types in, on the IconView's "Analog Input 1" page and in one group of the
// TableView: the first AI block's filter time (0 to 500 s), with the texts the user types and
// the value each stores, or its refusal.
struct TypedValue {
    const char16_t* text;
    const char16_t* stores;  // null: refused
};
struct TypedRow {
    ULONG id;
    const char* name;
    const char* label;
    std::vector<TypedValue> values;
};
const TypedRow kTypedRows[] = {
    {884, "func1_PV_FTIME", "Filter Time Const",
     {{u"4.5", u"4.5"}, {u"5.5", u"5.5"}, {u"12", u"12"}, {u"600", nullptr}, {u"-1", nullptr}}},
    {879, "func1_LIN_TYPE", "Characterization Type", {{u"0", u"0"}, {u"3", nullptr}}},
};
// The row by whose line the walk finds the page or the group that shows the rows.
const TypedRow& kShownRow = kTypedRows[0];

std::string Narrow(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

// The grid of the IconView's page shown.
HWND ShownIconGrid(HWND view)
{
    for (HWND page = ::GetWindow(GetDlgItem(view, kIconViewPageAreaId), GW_CHILD); page != nullptr;
         page = ::GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page))
            return GetDlgItem(page, kInformationGrid);
    return nullptr;
}

}  // namespace

GridViewsOpen ViewsWalk::GridViews() { return GridViewsOpen{true, Shows(iconId_), Shows(tableId_)}; }

bool ViewsWalk::Shows(const std::u16string& invokeId)
{
    return !invokeId.empty() && std::any_of(Host().Open().begin(), Host().Open().end(), [&](const auto& open) {
               return open.invokeId == invokeId;
           });
}

HWND ViewsWalk::WindowOfView(const std::u16string& invokeId)
{
    for (const frame::HostedUserInterface& open : Host().Open())
        if (open.invokeId == invokeId)
            return frame::WindowOf(open.control.Get());
    return nullptr;
}

HWND ViewsWalk::GridRow(bool table)
{
    std::u16string& id = table ? tableId_ : iconId_;
    if (!Shows(id)) {
        if (nested_)
            return nullptr;
        const frame::OpeningReport opened =
            table ? Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0))
                  : Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize));
        if (opened.hr != S_OK || Host().Open().empty()) {
            log_->Note(std::string(table ? "the TableView" : "the IconView") + " did not open: " +
                       frame::HresultText(opened.hr));
            return nullptr;
        }
        id = Host().Open().back().invokeId;
        if (table)
            tableDropping_ = false;
        log_->Note(std::string("opened the ") + (table ? "TableView" : "IconView"));
        EXPECT_TRUE(WorkerToldAll(u"the view opened"));
    }
    HWND view = WindowOfView(id);
    if (table) {
        HWND grid = GetDlgItem(view, kTableGridId);
        if (!frame::GridLine(grid, kShownRow.name, kShownRow.label).empty())
            return grid;
        if (nested_)
            return nullptr;
        for (const frame::TreeEntry& entry : frame::TreeOf(GetDlgItem(view, kGroupTreeId))) {
            SendMessageW(GetDlgItem(view, kGroupTreeId), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
            DispatchPending();
            if (!frame::GridLine(grid, kShownRow.name, kShownRow.label).empty())
                return grid;
        }
        return nullptr;
    }
    HWND shown = ShownIconGrid(view);
    if (shown != nullptr && !frame::GridLine(shown, kShownRow.name, kShownRow.label).empty())
        return shown;
    if (nested_)
        return nullptr;
    for (int group = 0; group < 3; ++group) {
        frame::SelectListItem(GetDlgItem(view, kIconViewGroupListId), group);
        DispatchPending();
        if (!Shows(id))
            return nullptr;
        HWND tabs = GetDlgItem(view, kIconViewTabControlId);
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int tab = 0; tab < count; ++tab)
            if (frame::TabTitle(tabs, tab) == u"Analog Input 1") {
                frame::FocusTab(tabs, tab);
                DispatchPending();
                HWND grid = ShownIconGrid(view);
                return grid != nullptr && !frame::GridLine(grid, kShownRow.name, kShownRow.label).empty() ? grid : nullptr;
            }
    }
    return nullptr;
}

void ViewsWalk::TypeInGrid(bool table, unsigned pick)
{
    HWND grid = GridRow(table);
    const TypedRow& row = kTypedRows[pick % std::size(kTypedRows)];
    const std::string line = grid == nullptr ? std::string() : frame::GridLine(grid, row.name, row.label);
    if (line.empty()) {
        log_->Note("the row is not shown");
        return;
    }
    if (line.find("editable") == std::string::npos) {
        log_->Note("the row is read-only: " + line);
        return;
    }
    const TypedValue& typed = row.values[pick / std::size(kTypedRows) % row.values.size()];
    frame::TypeIntoGrid(grid, row.name, row.label, typed.text);
    DispatchPending();
    GridEntry entry;
    entry.name = row.name;
    entry.label = row.label;
    entry.text = typed.text;
    if (typed.stores != nullptr)
        entry.stores = typed.stores;
    entry.view = table ? tableId_ : iconId_;
    entry.table = table;
    entry.grid = grid;
    entry.held = ValueText(row.id);
    entry.step = log_->Steps();
    entries_[row.id] = entry;
    log_->Note("typed \"" + Narrow(typed.text) + "\" for " + std::to_string(row.id) + ": " +
               frame::GridLine(grid, row.name, row.label));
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
    const int group = (selected + 1 + static_cast<int>(pick % 2)) % 3;
    log_->Note("group " + std::to_string(selected) + " to " + std::to_string(group));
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
    const int button = pick % 3 == 0 ? kViewApplyId : pick % 3 == 1 ? kViewOkId : kViewCancelId;
    tableDropping_ = button == kViewCancelId;  // what OK or Apply closes over is no Cancel's
    frame::UiDriver(view).Click(GetDlgItem(view, button));
    DispatchPending();
}

void ViewsWalk::FrameClosesGrid(unsigned pick)
{
    const bool table = pick % 2 == 1;
    const std::u16string id = table ? tableId_ : iconId_;
    if (!Shows(id)) {
        log_->Note("that view is not open");
        return;
    }
    if (table)
        tableDropping_ = true;
    VARIANT_BOOL closed = VARIANT_FALSE;
    const HRESULT hr = Host().Close(ScopedBstr(id).Get(), &closed);
    log_->Note("the frame's Close answered " + frame::HresultText(hr));
}

void ViewsWalk::GridViewClosed(const std::u16string& invokeId, const std::string& how)
{
    log_->Note(how);
    for (auto& [id, entry] : entries_)
        if (entry.view == invokeId && entry.table && tableDropping_)
            entry.givenUp = true;
    tableDropping_ = false;
    if (invokeId == tableId_)
        tableId_.clear();
}

void ViewsWalk::NoteStoredEntries()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.stores || ValueText(it->first) != *it->second.stores) {
            ++it;
            continue;
        }
        log_->Note("the entry \"" + Narrow(it->second.text) + "\" for " + std::to_string(it->first) + " is stored");
        it = entries_.erase(it);
    }
}

}  // namespace k7140::test
