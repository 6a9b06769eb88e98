#include "lib/window_render.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "controls/control_lines.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

std::string Narrow(const std::u16string& text) { return WideToUtf8(text); }

std::u16string ClassOf(HWND window)
{
    char16_t name[100] = {};
    GetClassNameW(window, name, 100);
    return name;
}

std::u16string TextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Whether the window is of the class, whose names compare without regard to case.
bool Is(HWND window, std::u16string_view className)
{
    const std::u16string name = ClassOf(window);
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    return name.size() == className.size() &&
           std::equal(name.begin(), name.end(), className.begin(), [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
}

std::string Hex(COLORREF color)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

// The lines an outside control shows; false when it shows none.
bool ControlLines(IUnknown* control, std::u16string* all)
{
    ComPtr<IControlLines> lines;
    ScopedBstr text;
    if (FAILED(control->QueryInterface(IID_PPV_ARGS(lines.GetAddressOf()))) ||
        FAILED(lines->GetLines(text.Receive())) || text.Get() == nullptr)
        return false;
    *all = text.Get();
    return true;
}

std::string Quoted(const std::u16string& text) { return "\"" + Narrow(text) + "\""; }

// The texts the tooltips of the calling thread show for a window.
std::vector<std::u16string> TooltipsOf(HWND window)
{
    struct Search {
        HWND window;
        std::vector<std::u16string> texts;
    } search{window, {}};
    EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), [](HWND top, LPARAM lParam) -> BOOL {
        auto* found = reinterpret_cast<Search*>(lParam);
        if (!Is(top, TOOLTIPS_CLASS))
            return TRUE;
        const int count = static_cast<int>(SendMessageW(top, TTM_GETTOOLCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char16_t text[512] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.lpszText = text;
            if (SendMessageW(top, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool)) &&
                tool.hwnd == found->window)
                found->texts.emplace_back(text);
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.texts;
}

std::u16string ListItemText(HWND list, UINT lengthMessage, UINT textMessage, int index)
{
    const LRESULT length = SendMessageW(list, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return u"";
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(list, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The state words of a window.
std::vector<std::string> StateOf(HWND window)
{
    std::vector<std::string> state;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    if ((style & WS_DISABLED) != 0)
        state.push_back("disabled");
    if (Is(window, WC_EDIT) && (style & ES_READONLY) != 0)
        state.push_back("read-only");
    if (Is(window, WC_BUTTON)) {
        const LRESULT check = SendMessageW(window, BM_GETCHECK, 0, 0);
        if (check == static_cast<LRESULT>(BST_CHECKED))
            state.push_back("checked");
        else if (check == static_cast<LRESULT>(BST_INDETERMINATE))
            state.push_back("indeterminate");
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            state.push_back("default");
    }
    if (GetFocus() == window)
        state.push_back("focus");
    if (Is(window, WC_COMBOBOX)) {
        const int selected = static_cast<int>(SendMessageW(window, CB_GETCURSEL, 0, 0));
        state.push_back("selection " + (selected < 0 ? std::string("none")
                                                       : Quoted(ListItemText(window, CB_GETLBTEXTLEN, CB_GETLBTEXT, selected))) +
                        " of " + std::to_string(SendMessageW(window, CB_GETCOUNT, 0, 0)));
    }
    if (Is(window, WC_LISTBOX)) {
        std::string selected;
        const int count = static_cast<int>(SendMessageW(window, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            if (SendMessageW(window, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
                selected += (selected.empty() ? "" : ", ") + Quoted(ListItemText(window, LB_GETTEXTLEN, LB_GETTEXT, i));
        state.push_back("selection " + (selected.empty() ? std::string("none") : selected) + " of " + std::to_string(count));
    }
    if (Is(window, WC_TABCONTROL)) {
        std::string tabs;
        const int count = static_cast<int>(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0));
        const int current = static_cast<int>(SendMessageW(window, TCM_GETCURSEL, 0, 0));
        for (int i = 0; i < count; ++i) {
            char16_t title[128] = {};
            TCITEMW item{TCIF_TEXT, 0, 0, title, 128, 0, 0};
            SendMessageW(window, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            tabs += (tabs.empty() ? "" : " | ") + std::string(i == current ? "*" : "") + Narrow(title);
        }
        state.push_back("tabs " + tabs);
    }
    if (Is(window, PROGRESS_CLASS)) {
        PBRANGE range{};
        SendMessageW(window, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        std::string indicator = "indicator " + std::to_string(SendMessageW(window, PBM_GETPOS, 0, 0)) + " of " +
                                std::to_string(range.iLow) + ".." + std::to_string(range.iHigh);
        const auto bar = static_cast<COLORREF>(SendMessageW(window, PBM_GETBARCOLOR, 0, 0));
        if (bar != CLR_DEFAULT)
            indicator += " bar " + Hex(bar);
        state.push_back(indicator);
    }
    PaintRecord painted{};
    if (GetPaintRecord(window, &painted) && painted.message != 0 && painted.brush != nullptr)
        state.push_back("colour " + Hex(painted.textColor) + " on " +
                        Hex(painted.brushColor != CLR_INVALID ? painted.brushColor : painted.backColor));
    for (const std::u16string& tip : TooltipsOf(window))
        state.push_back("tooltip " + Quoted(tip));
    return state;
}

void TreeItems(HWND tree, HTREEITEM item, int depth, std::string& out, const std::string& indent)
{
    for (; item != nullptr;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        char16_t text[256] = {};
        TVITEMW read{};
        read.mask = TVIF_TEXT | TVIF_STATE;
        read.hItem = item;
        read.pszText = text;
        read.cchTextMax = 256;
        read.stateMask = TVIS_SELECTED | TVIS_EXPANDED | TVIS_BOLD;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
        out += indent + std::string(static_cast<std::size_t>(2 * depth), ' ') + "- " + Quoted(text) +
               ((read.state & TVIS_SELECTED) != 0 ? " [selected]" : "") + "\n";
        if ((read.state & TVIS_EXPANDED) != 0)
            TreeItems(tree,
                      reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                      depth + 1, out, indent);
    }
}

void ListViewItems(HWND view, std::string& out, const std::string& indent)
{
    const int count = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char16_t text[256] = {};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_STATE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = 256;
        item.stateMask = LVIS_SELECTED;
        SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        out += indent + "- " + Quoted(text) + ((item.state & LVIS_SELECTED) != 0 ? " [selected]" : "") + "\n";
    }
}

void Render(HWND window, int depth, std::string& out)
{
    if ((GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) == 0)
        return;
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    std::string line = indent + Narrow(ClassOf(window));
    if ((GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0)
        line += " " + std::to_string(GetDlgCtrlID(window));
    line += " " + Quoted(TextOf(window));
    const std::vector<std::string> state = StateOf(window);
    if (!state.empty()) {
        line += " [";
        for (std::size_t i = 0; i < state.size(); ++i)
            line += (i > 0 ? ", " : "") + state[i];
        line += "]";
    }
    out += line + "\n";
    if (Is(window, AXWIN_CLASS)) {
        // A hosted control shows its own lines; its window is its own business.
        ComPtr<IUnknown> control;
        if (FAILED(AtlAxGetControl(window, control.GetAddressOf()))) {
            out += indent + "  (no control)\n";
            return;
        }
        std::u16string all;
        if (ControlLines(control.Get(), &all)) {
            for (std::size_t start = 0; start < all.size();) {
                const std::size_t end = all.find(u'\n', start);
                out += indent + "  | " + Narrow(all.substr(start, end - start)) + "\n";
                start = end == std::u16string::npos ? all.size() : end + 1;
            }
            return;
        }
    }
    if (Is(window, WC_TREEVIEW))
        TreeItems(window, reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, out,
                  indent + "  ");
    if (Is(window, WC_LISTVIEW))
        ListViewItems(window, out, indent + "  ");
    // The child windows in tab order (the top of the z-order first).
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (!Is(window, WC_COMBOBOX))  // a combo box's edit field is part of the combo box's line
            Render(child, depth + 1, out);
}

}  // namespace

std::string HostedControlLines(HWND host)
{
    ComPtr<IUnknown> control;
    std::u16string all;
    if (FAILED(AtlAxGetControl(host, control.GetAddressOf())) || !ControlLines(control.Get(), &all))
        return {};
    return Narrow(all);
}

std::string RenderWindowTree(HWND root)
{
    std::string out;
    if (IsWindow(root))
        Render(root, 0, out);
    return out;
}

}  // namespace frame
