// The ListBox control: single selection, or several with LBS_MULTIPLESEL / LBS_EXTENDEDSEL.
// LB_SETCURSEL and LB_SETSEL notify nobody; LBN_SELCHANGE follows the user's changes when
// the list has LBS_NOTIFY. The focus notifications are sent in any case.
#include <algorithm>
#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/list_items.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

constexpr int kItemHeight = 13;

struct ListBoxState : ControlState {
    ListItems items;
    int current = -1;  // single selection
    int caret = -1;
    int top = 0;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
bool IsMultiple(HWND window) { return (StyleOf(window) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

void SelectionChanged(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
    if ((StyleOf(window) & LBS_NOTIFY) != 0)
        NotifyParent(window, LBN_SELCHANGE);
}

// The user puts the caret on an item: a single-selection list selects it as well.
void UserMovesTo(HWND window, int index)
{
    auto* state = StateOf<ListBoxState>(window);
    if (state->items.Count() == 0)
        return;
    index = std::clamp(index, 0, state->items.Count() - 1);
    state->caret = index;
    if (!IsMultiple(window) && state->current != index) {
        state->current = index;
        SelectionChanged(window);
    }
}

void UserToggles(HWND window, int index)
{
    auto* state = StateOf<ListBoxState>(window);
    if (!state->items.Valid(index))
        return;
    state->caret = index;
    state->items.At(index).selected = !state->items.At(index).selected;
    SelectionChanged(window);
}

int Index(WPARAM wParam) { return static_cast<int>(static_cast<INT_PTR>(wParam)); }

LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
        auto* state = StateOf<ListBoxState>(window);
        const int index = state->items.Add(WideOf(reinterpret_cast<LPCWSTR>(lParam)), (StyleOf(window) & LBS_SORT) != 0);
        if (index <= state->current)
            ++state->current;
        InvalidateRect(window, nullptr, TRUE);
        return index;
    }
    case LB_INSERTSTRING: {
        auto* state = StateOf<ListBoxState>(window);
        const int index = state->items.Insert(Index(wParam), WideOf(reinterpret_cast<LPCWSTR>(lParam)));
        if (index != -1 && index <= state->current)
            ++state->current;
        return index == -1 ? LB_ERR : index;
    }
    case LB_DELETESTRING: {
        auto* state = StateOf<ListBoxState>(window);
        const int index = Index(wParam);
        const int left = state->items.Remove(index);
        if (left < 0)
            return LB_ERR;
        if (index == state->current)
            state->current = -1;
        else if (index < state->current)
            --state->current;
        return left;
    }
    case LB_RESETCONTENT: {
        auto* state = StateOf<ListBoxState>(window);
        state->items.Clear();
        state->current = state->caret = -1;
        state->top = 0;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case LB_GETCOUNT:
        return StateOf<ListBoxState>(window)->items.Count();
    case LB_GETTEXT: {
        auto* state = StateOf<ListBoxState>(window);
        if (!state->items.Valid(Index(wParam)) || lParam == 0)
            return LB_ERR;
        const std::u16string& text = state->items.At(Index(wParam)).text;
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN: {
        auto* state = StateOf<ListBoxState>(window);
        return state->items.Valid(Index(wParam)) ? static_cast<LRESULT>(state->items.At(Index(wParam)).text.size())
                                                  : LB_ERR;
    }
    case LB_GETITEMDATA: {
        auto* state = StateOf<ListBoxState>(window);
        return state->items.Valid(Index(wParam)) ? state->items.At(Index(wParam)).data : LB_ERR;
    }
    case LB_SETITEMDATA: {
        auto* state = StateOf<ListBoxState>(window);
        if (!state->items.Valid(Index(wParam)))
            return LB_ERR;
        state->items.At(Index(wParam)).data = lParam;
        return LB_OKAY;
    }
    case LB_SETCURSEL: {
        if (IsMultiple(window))
            return LB_ERR;
        auto* state = StateOf<ListBoxState>(window);
        const int index = Index(wParam);
        state->current = state->items.Valid(index) ? index : -1;
        if (state->current != -1)
            state->caret = state->current;
        InvalidateRect(window, nullptr, TRUE);
        return state->current == -1 ? LB_ERR : state->current;
    }
    case LB_GETCURSEL: {
        auto* state = StateOf<ListBoxState>(window);
        return IsMultiple(window) ? state->caret : state->current;
    }
    case LB_SETSEL: {
        if (!IsMultiple(window))
            return LB_ERR;
        auto* state = StateOf<ListBoxState>(window);
        const int index = static_cast<int>(lParam);
        if (index == -1) {
            for (int i = 0; i < state->items.Count(); ++i)
                state->items.At(i).selected = wParam != 0;
        } else if (state->items.Valid(index)) {
            state->items.At(index).selected = wParam != 0;
            state->caret = index;
        } else {
            return LB_ERR;
        }
        InvalidateRect(window, nullptr, TRUE);
        return LB_OKAY;
    }
    case LB_GETSEL: {
        auto* state = StateOf<ListBoxState>(window);
        const int index = Index(wParam);
        if (!state->items.Valid(index))
            return LB_ERR;
        return IsMultiple(window) ? (state->items.At(index).selected ? 1 : 0) : (index == state->current ? 1 : 0);
    }
    case LB_GETSELCOUNT: {
        if (!IsMultiple(window))
            return LB_ERR;
        auto* state = StateOf<ListBoxState>(window);
        int count = 0;
        for (int i = 0; i < state->items.Count(); ++i)
            count += state->items.At(i).selected ? 1 : 0;
        return count;
    }
    case LB_GETSELITEMS: {
        if (!IsMultiple(window))
            return LB_ERR;
        auto* state = StateOf<ListBoxState>(window);
        auto* out = reinterpret_cast<int*>(lParam);
        int count = 0;
        for (int i = 0; i < state->items.Count() && count < Index(wParam) && out != nullptr; ++i)
            if (state->items.At(i).selected)
                out[count++] = i;
        return count;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        auto* state = StateOf<ListBoxState>(window);
        const int index =
            state->items.Find(Index(wParam), WideOf(reinterpret_cast<LPCWSTR>(lParam)), message == LB_FINDSTRINGEXACT);
        if (index == -1)
            return LB_ERR;
        if (message == LB_SELECTSTRING) {
            if (IsMultiple(window))
                state->items.At(index).selected = true;
            else
                state->current = index;
            state->caret = index;
        }
        return index;
    }
    case LB_GETTOPINDEX:
        return StateOf<ListBoxState>(window)->top;
    case LB_SETTOPINDEX: {
        auto* state = StateOf<ListBoxState>(window);
        if (!state->items.Valid(Index(wParam)))
            return LB_ERR;
        state->top = Index(wParam);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
        return kItemHeight;
    case LB_SETITEMHEIGHT:
        return LB_OKAY;
    case LB_GETITEMRECT: {
        auto* state = StateOf<ListBoxState>(window);
        if (!state->items.Valid(Index(wParam)) || lParam == 0)
            return LB_ERR;
        RECT client{};
        GetClientRect(window, &client);
        const int y = (Index(wParam) - state->top) * kItemHeight;
        *reinterpret_cast<RECT*>(lParam) = RECT{0, y, client.right, y + kItemHeight};
        return LB_OKAY;
    }
    case LB_SETCARETINDEX: {
        auto* state = StateOf<ListBoxState>(window);
        if (!state->items.Valid(Index(wParam)))
            return LB_ERR;
        state->caret = Index(wParam);
        return LB_OKAY;
    }
    case LB_GETCARETINDEX:
        return StateOf<ListBoxState>(window)->caret;
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        auto* state = StateOf<ListBoxState>(window);
        if (state == nullptr)
            return 0;
        const int index = state->top + GET_Y_LPARAM(lParam) / kItemHeight;
        if (!state->items.Valid(index))
            return 0;
        if (IsMultiple(window))
            UserToggles(window, index);
        else
            UserMovesTo(window, index);
        return 0;
    }
    case WM_KEYDOWN: {
        auto* state = StateOf<ListBoxState>(window);
        const int caret = IsMultiple(window) ? state->caret : state->current;
        switch (wParam) {
        case VK_DOWN:
        case VK_RIGHT: UserMovesTo(window, caret + 1); break;
        case VK_UP:
        case VK_LEFT: UserMovesTo(window, caret < 0 ? 0 : caret - 1); break;
        case VK_HOME: UserMovesTo(window, 0); break;
        case VK_END: UserMovesTo(window, state->items.Count() - 1); break;
        case VK_PRIOR: UserMovesTo(window, caret - 8); break;
        case VK_NEXT: UserMovesTo(window, caret + 8); break;
        case VK_SPACE:
            if (IsMultiple(window))
                UserToggles(window, state->caret < 0 ? 0 : state->caret);
            break;
        default: break;
        }
        return 0;
    }
    case WM_CHAR: {
        if (wParam < 0x20 || wParam == u' ')
            return 0;
        auto* state = StateOf<ListBoxState>(window);
        const int from = IsMultiple(window) ? state->caret : state->current;
        const int index = state->items.Find(from, std::u16string(1, static_cast<char16_t>(wParam)), false);
        if (index != -1)
            UserMovesTo(window, index);
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(window, nullptr, TRUE);
        NotifyParent(window, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, TRUE);
        NotifyParent(window, LBN_KILLFOCUS);
        return 0;
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_LISTBOX, &ListBoxProc), true);

}  // namespace
}  // namespace platform_ui
