/*
 * Carries out a user's actions inside a DTM view by sending the view's controls the messages a
 * click or keystroke would cause. Tree items are found by walking the tree into paths, list and
 * tab items by index, and a grid's row by reading the hosted control's text lines. Each function
 * sends and returns without dispatching, so the caller must pump messages before it reads what the
 * view did. GridLine and TypeIntoGrid split the same text on newlines and match with
 * ShowsParameter, so a row's index is its line count from the top.
 */
#include "lib/view_controls.h"

#include <algorithm>

#include "lib/ui_driver.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/com/com_ptr.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/ole_control.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

// Height in pixels of one grid row; every line the hosted control reports is taken as one row of
// this height.
constexpr int kGridLineHeight = 16;

// Returns null when the tree has no item in that relation, which is what ends the walks below.
HTREEITEM Next(HWND tree, UINT relation, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Walks the siblings in order and recurses into each item's children right after it, so a parent
// always precedes its children. Example: "Device" with one child "Mode" gives "Device" (not a
// leaf), then "Device\Mode" (a leaf).
void CollectTree(HWND tree, HTREEITEM item, const std::u16string& prefix, std::vector<TreeEntry>& out)
{
    for (; item != nullptr; item = Next(tree, TVGN_NEXT, item)) {
        const std::u16string path = prefix.empty() ? TreeItemText(tree, item) : prefix + u"\\" + TreeItemText(tree, item);
        const HTREEITEM child = Next(tree, TVGN_CHILD, item);
        out.push_back({item, path, child == nullptr});
        CollectTree(tree, child, path, out);
    }
}

}  // namespace

// Null when control is null, has no IOleWindow, or GetWindow gives no handle.
HWND WindowOf(IUnknown* control)
{
    ComPtr<IOleWindow> window;
    HWND handle = nullptr;
    if (control != nullptr && SUCCEEDED(control->QueryInterface(IID_PPV_ARGS(window.GetAddressOf()))))
        window->GetWindow(&handle);
    return handle;
}

std::vector<TreeEntry> TreeOf(HWND tree)
{
    std::vector<TreeEntry> entries;
    CollectTree(tree, Next(tree, TVGN_ROOT, nullptr), u"", entries);
    return entries;
}

bool SelectPath(HWND tree, std::u16string_view path)
{
    // The first item in tree order whose whole path matches is selected; a TVGN_CARET selection
    // makes the tree notify its parent as a user's click does.
    for (const TreeEntry& entry : TreeOf(tree))
        if (entry.path == path) {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
            return true;
        }
    return false;
}

void SelectListItem(HWND list, int index)
{
    LVITEMW item{};
    // Setting state equal to stateMask turns both bits on and leaves the item's other state bits
    // as they are.
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

std::u16string TabTitle(HWND tabs, int tab)
{
    // Zeroed so that a failed query yields an empty title; a title longer than the buffer comes
    // back cut.
    char16_t title[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 128;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
    return std::u16string(title);
}

void FocusTab(HWND tabs, int tab)
{
    SetFocus(tabs);
    SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(tab), 0);
}

HWND GridWindow(HWND host)
{
    ComPtr<IUnknown> control;
    // Fails when host holds no control, giving null.
    if (FAILED(AtlAxGetControl(host, control.GetAddressOf())))
        return nullptr;
    return WindowOf(control.Get());
}

bool ShowsParameter(std::string_view line, std::string_view name, std::string_view label)
{
    // Matches anywhere in the text, so a caller may pass one line or a whole multi-line text.
    return line.find(std::string(name) + " = ") != std::string::npos ||
           line.find(std::string(label) + " = ") != std::string::npos;
}

std::string GridLine(HWND host, std::string_view name, std::string_view label)
{
    const std::string lines = HostedControlLines(host);
    for (std::size_t at = 0; at < lines.size();) {
        // For a last line without '\n', find returns npos and min ends the line at the text's end.
        // Example: "A = 1\nFilter Time Const = 2.5" yields "A = 1", then "Filter Time Const =
        // 2.5".
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        const std::string_view line = std::string_view(lines).substr(at, end - at);
        if (ShowsParameter(line, name, label))
            return std::string(line);
        at = end + 1;
    }
    return {};
}

bool GridShowsModified(HWND host, std::string_view name, std::string_view label, std::u16string_view value)
{
    const std::string line = GridLine(host, name, label);
    // The value must stand between " = " and the marks' " [", so a value of 2.5 does not match a
    // line showing " = 12.5 [".
    const std::string shown = " = " + WideToUtf8(value) + " [";
    return line.find(shown) != std::string::npos && line.find("modified") != std::string::npos;
}

COLORREF PaintedTextColour(HWND control)
{
    PaintRecord painted{};
    // A paint record whose message is 0 means the painting asked for no colour, so none is
    // reported.
    if (!Paint(control) || !GetPaintRecord(control, &painted) || painted.message == 0)
        return CLR_INVALID;
    return painted.textColor;
}

bool TypeIntoGrid(HWND host, std::string_view name, std::string_view label, std::u16string_view text)
{
    const std::string lines = HostedControlLines(host);
    int index = 0;
    bool found = false;
    // When the loop ends, index is the number of lines before the first matching one.
    for (std::size_t at = 0; at < lines.size() && !found;) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        if (ShowsParameter(std::string_view(lines).substr(at, end - at), name, label))
            found = true;
        else
            ++index;
        at = end + 1;
    }
    const HWND grid = GridWindow(host);
    if (!found || grid == nullptr)
        return false;
    // Clicks 4 pixels in, at the vertical middle of the row: index 2 gives y = 2 * 16 + 8 = 40.
    SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, index * kGridLineHeight + kGridLineHeight / 2));
    UiDriver(grid).Type(text);
    // Enter straight to the grid: through the frame's loop the IconView takes it for its
    // default button (Close) before the grid sees it.
    SendMessageW(grid, WM_KEYDOWN, VK_RETURN, 0);
    return true;
}

}  // namespace frame
