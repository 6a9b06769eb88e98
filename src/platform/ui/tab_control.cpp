// The tab control: one row of tabs. TCM_SETCURSEL notifies nobody; a user's change asks the
// parent first (TCN_SELCHANGING, which refuses with TRUE) and tells it after
// (TCN_SELCHANGE). The first tab inserted becomes the selected one.
#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

constexpr int kTabHeight = 20;
constexpr int kMinimumTabWidth = 42;

struct Tab {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

struct TabState : ControlState {
    std::vector<Tab> tabs;
    int current = -1;
    int focus = -1;
    HIMAGELIST images = nullptr;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

RECT TabRect(HWND window, const TabState& state, int index)
{
    RECT client{};
    GetClientRect(window, &client);
    const int top = (StyleOf(window) & TCS_BOTTOM) != 0 ? client.bottom - kTabHeight : 0;
    int x = 2;
    for (int i = 0; i < static_cast<int>(state.tabs.size()); ++i) {
        const Tab& tab = state.tabs[static_cast<std::size_t>(i)];
        int width = static_cast<int>(tab.text.size()) * 6 + 12;
        if (state.images != nullptr && tab.image >= 0)
            width += 19;
        width = std::max(width, kMinimumTabWidth);
        if (i == index)
            return RECT{x, top, x + width, top + kTabHeight};
        x += width;
    }
    return RECT{};
}

int HitTest(HWND window, const TabState& state, POINT point)
{
    for (int i = 0; i < static_cast<int>(state.tabs.size()); ++i) {
        const RECT rect = TabRect(window, state, i);
        if (PtInRect(&rect, point))
            return i;
    }
    return -1;
}

// A user's change of the selected tab; false when the parent refused it.
bool UserSelects(HWND window, int index)
{
    auto* state = StateOf<TabState>(window);
    if (index < 0 || index >= static_cast<int>(state->tabs.size()) || index == state->current)
        return false;
    NMHDR header{};
    if (NotifyParent(window, TCN_SELCHANGING, &header) != 0)
        return false;
    state = StateOf<TabState>(window);
    if (state == nullptr || index >= static_cast<int>(state->tabs.size()))
        return false;
    state->current = state->focus = index;
    InvalidateRect(window, nullptr, TRUE);
    NMHDR changed{};
    NotifyParent(window, TCN_SELCHANGE, &changed);
    return true;
}

template <class Item, class Char>
void ReadItem(const Item& item, Tab& tab)
{
    if ((item.mask & TCIF_TEXT) != 0) {
        if constexpr (std::is_same_v<Char, char>)
            tab.text = WideOf(static_cast<LPCSTR>(item.pszText));
        else
            tab.text = WideOf(static_cast<LPCWSTR>(item.pszText));
    }
    if ((item.mask & TCIF_IMAGE) != 0)
        tab.image = item.iImage;
    if ((item.mask & TCIF_PARAM) != 0)
        tab.param = item.lParam;
    if ((item.mask & TCIF_STATE) != 0)
        tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

template <class Item, class Char>
LRESULT InsertItem(HWND window, WPARAM wParam, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const Item*>(lParam);
    if (item == nullptr)
        return -1;
    auto* state = StateOf<TabState>(window);
    Tab tab;
    ReadItem<Item, Char>(*item, tab);
    const int index = std::clamp(static_cast<int>(static_cast<INT_PTR>(wParam)), 0, static_cast<int>(state->tabs.size()));
    state->tabs.insert(state->tabs.begin() + index, std::move(tab));
    if (state->current == -1) {
        state->current = 0;
        state->focus = 0;
    } else if (index <= state->current) {
        ++state->current;
        ++state->focus;
    }
    InvalidateRect(window, nullptr, TRUE);
    return index;
}

template <class Item, class Char>
LRESULT GetItem(HWND window, WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<Item*>(lParam);
    const auto* state = StateOf<TabState>(window);
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (item == nullptr || index < 0 || index >= static_cast<int>(state->tabs.size()))
        return FALSE;
    const Tab& tab = state->tabs[static_cast<std::size_t>(index)];
    if ((item->mask & TCIF_TEXT) != 0) {
        if constexpr (std::is_same_v<Char, char>)
            CopyOut(WideToAnsi(tab.text), item->pszText, item->cchTextMax);
        else
            CopyOut(tab.text, item->pszText, item->cchTextMax);
    }
    if ((item->mask & TCIF_IMAGE) != 0)
        item->iImage = tab.image;
    if ((item->mask & TCIF_PARAM) != 0)
        item->lParam = tab.param;
    if ((item->mask & TCIF_STATE) != 0)
        item->dwState = tab.state & item->dwStateMask;
    return TRUE;
}

template <class Item, class Char>
LRESULT SetItem(HWND window, WPARAM wParam, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const Item*>(lParam);
    auto* state = StateOf<TabState>(window);
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (item == nullptr || index < 0 || index >= static_cast<int>(state->tabs.size()))
        return FALSE;
    ReadItem<Item, Char>(*item, state->tabs[static_cast<std::size_t>(index)]);
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TCM_INSERTITEMA: return InsertItem<TCITEMA, char>(window, wParam, lParam);
    case TCM_INSERTITEMW: return InsertItem<TCITEMW, char16_t>(window, wParam, lParam);
    case TCM_GETITEMA: return GetItem<TCITEMA, char>(window, wParam, lParam);
    case TCM_GETITEMW: return GetItem<TCITEMW, char16_t>(window, wParam, lParam);
    case TCM_SETITEMA: return SetItem<TCITEMA, char>(window, wParam, lParam);
    case TCM_SETITEMW: return SetItem<TCITEMW, char16_t>(window, wParam, lParam);
    case TCM_DELETEITEM: {
        auto* state = StateOf<TabState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (index < 0 || index >= static_cast<int>(state->tabs.size()))
            return FALSE;
        state->tabs.erase(state->tabs.begin() + index);
        if (index == state->current)
            state->current = -1;
        else if (index < state->current)
            --state->current;
        state->focus = state->current;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS: {
        auto* state = StateOf<TabState>(window);
        state->tabs.clear();
        state->current = state->focus = -1;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(StateOf<TabState>(window)->tabs.size());
    case TCM_GETCURSEL:
        return StateOf<TabState>(window)->current;
    case TCM_SETCURSEL: {
        auto* state = StateOf<TabState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (index < 0 || index >= static_cast<int>(state->tabs.size()))
            return -1;
        const int old = state->current;
        state->current = state->focus = index;
        InvalidateRect(window, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS:
        return StateOf<TabState>(window)->focus;
    case TCM_SETCURFOCUS: {
        // Without TCS_BUTTONS the focused tab is the selected one: the focus moves as a
        // user's change of the selection does, told to the parent.
        auto* state = StateOf<TabState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (index < 0 || index >= static_cast<int>(state->tabs.size()))
            return 0;
        if ((StyleOf(window) & TCS_BUTTONS) == 0)
            UserSelects(window, index);
        else
            state->focus = index;
        return 0;
    }
    case TCM_GETITEMRECT: {
        auto* state = StateOf<TabState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (lParam == 0 || index < 0 || index >= static_cast<int>(state->tabs.size()))
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = TabRect(window, *state, index);
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        const int index = HitTest(window, *StateOf<TabState>(window), info->pt);
        info->flags = index == -1 ? 1 : 6;  // TCHT_NOWHERE, TCHT_ONITEM
        return index;
    }
    case TCM_ADJUSTRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr)
            return 0;
        const bool bottom = (StyleOf(window) & TCS_BOTTOM) != 0;
        const int grow = wParam != 0 ? -1 : 1;
        rect->left += grow * 4;
        rect->right -= grow * 4;
        rect->top += grow * (bottom ? 4 : kTabHeight + 4);
        rect->bottom -= grow * (bottom ? kTabHeight + 4 : 4);
        return 0;
    }
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(std::exchange(StateOf<TabState>(window)->images, reinterpret_cast<HIMAGELIST>(lParam)));
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(StateOf<TabState>(window)->images);
    case WM_LBUTTONDOWN: {
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int index = HitTest(window, *StateOf<TabState>(window), point);
        if (index == -1)
            return 0;
        const bool changed = index == StateOf<TabState>(window)->current || UserSelects(window, index);
        if (changed && IsWindow(window) && (StyleOf(window) & TCS_FOCUSNEVER) == 0)
            SetFocus(window);
        return 0;
    }
    case WM_KEYDOWN: {
        NMTCKEYDOWN key{};
        key.wVKey = static_cast<WORD>(wParam);
        key.flags = static_cast<UINT>(HIWORD(static_cast<DWORD>(lParam)));
        NotifyParent(window, TCN_KEYDOWN, &key.hdr);
        auto* state = StateOf<TabState>(window);
        if (state == nullptr)
            return 0;
        if (wParam == VK_RIGHT)
            UserSelects(window, state->current + 1);
        else if (wParam == VK_LEFT)
            UserSelects(window, state->current - 1);
        return 0;
    }
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_TABCONTROL, &TabProc), true);

}  // namespace
}  // namespace platform_ui
