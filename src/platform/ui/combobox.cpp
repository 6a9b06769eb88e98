// The ComboBox control: a drop-down list (CBS_DROPDOWNLIST) or an edit field with a list
// (CBS_DROPDOWN, CBS_SIMPLE; the edit field is a child Edit with id 1001). CB_SETCURSEL
// and WM_SETTEXT notify nobody; the user's choices do. The dropped list is no window of its
// own: while it is dropped the combo box holds the mouse capture and answers for the area
// under it.
#include <algorithm>
#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/list_items.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

constexpr int kItemHeight = 13;
constexpr int kClosedHeight = kItemHeight + 8;
constexpr int kButtonWidth = 17;

struct ComboState : ControlState {
    ListItems items;
    int current = -1;
    int hot = -1;  // the item under the mouse or the keys while the list is dropped
    bool dropped = false;
    bool focused = false;
    bool settingEdit = false;  // the combo box writes its own edit field
    HWND edit = nullptr;
    int droppedHeight = 0;
    bool heldSelection = false;  // the mouse went down on an item of the dropped list
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// The dropped list's area on the screen.
RECT DroppedRect(HWND window, const ComboState& state)
{
    RECT combo{};
    GetWindowRect(window, &combo);
    const int items = std::max(1, state.items.Count());
    const int height = std::min(std::max(state.droppedHeight - kClosedHeight, kItemHeight + 2), items * kItemHeight + 2);
    return RECT{combo.left, combo.bottom, combo.right, combo.bottom + height};
}

int ItemAt(HWND window, const ComboState& state, POINT screen)
{
    const RECT list = DroppedRect(window, state);
    if (!PtInRect(&list, screen))
        return -1;
    const int index = (screen.y - list.top - 1) / kItemHeight;
    return state.items.Valid(index) ? index : -1;
}

void ShowSelectionText(HWND window, ComboState& state)
{
    const std::u16string text = state.items.Valid(state.current) ? state.items.At(state.current).text : u"";
    if (state.edit != nullptr) {
        state.settingEdit = true;
        SetWindowTextW(state.edit, text.c_str());
        state.settingEdit = false;
    } else {
        StoreText(window, text);
        InvalidateRect(window, nullptr, TRUE);
    }
}

void Select(HWND window, ComboState& state, int index)
{
    state.current = state.items.Valid(index) ? index : -1;
    ShowSelectionText(window, state);
}

void Open(HWND window)
{
    auto* state = StateOf<ComboState>(window);
    if (state->dropped)
        return;
    NotifyParent(window, CBN_DROPDOWN);
    state = StateOf<ComboState>(window);
    if (state == nullptr)
        return;
    state->dropped = true;
    state->hot = state->current;
    state->heldSelection = false;
    SetCapture(window);
    InvalidateRect(window, nullptr, TRUE);
}

void Close(HWND window, bool accept)
{
    auto* state = StateOf<ComboState>(window);
    if (!state->dropped)
        return;
    state->dropped = false;
    if (GetCapture() == window)
        ReleaseCapture();
    const int before = state->current;
    if (accept && state->hot != -1 && state->hot != state->current)
        Select(window, *state, state->hot);
    const bool changed = state->current != before;
    NotifyParent(window, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(window, CBN_CLOSEUP);
    if (changed)
        NotifyParent(window, CBN_SELCHANGE);
    InvalidateRect(window, nullptr, TRUE);
}

// The user moved the selection with the keys.
void MoveSelection(HWND window, int index)
{
    auto* state = StateOf<ComboState>(window);
    if (state->items.Count() == 0)
        return;
    index = std::clamp(index, 0, state->items.Count() - 1);
    if (index == state->current)
        return;
    Select(window, *state, index);
    state->hot = index;
    NotifyParent(window, CBN_SELCHANGE);
}

void KeyDown(HWND window, UINT message, WPARAM key)
{
    auto* state = StateOf<ComboState>(window);
    const bool alt = message == WM_SYSKEYDOWN;
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (state->dropped)
            Close(window, true);
        else
            Open(window);
        return;
    }
    if (alt)
        return;
    const int last = state->items.Count() - 1;
    switch (key) {
    case VK_RETURN:
        if (state->dropped)
            Close(window, true);
        break;
    case VK_ESCAPE:
        if (state->dropped)
            Close(window, false);
        break;
    case VK_DOWN:
    case VK_RIGHT: MoveSelection(window, state->current + 1); break;
    case VK_UP:
    case VK_LEFT: MoveSelection(window, state->current < 0 ? 0 : state->current - 1); break;
    case VK_HOME: MoveSelection(window, 0); break;
    case VK_END: MoveSelection(window, last); break;
    case VK_PRIOR: MoveSelection(window, state->current - 8); break;
    case VK_NEXT: MoveSelection(window, state->current + 8); break;
    default: break;
    }
}

void LoseFocus(HWND window)
{
    auto* state = StateOf<ComboState>(window);
    if (!state->focused)
        return;
    if (state->dropped)
        Close(window, false);
    state = StateOf<ComboState>(window);
    if (state == nullptr)
        return;
    state->focused = false;
    InvalidateRect(window, nullptr, TRUE);
    NotifyParent(window, CBN_KILLFOCUS);
}

LRESULT ComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* state = StateOf<ComboState>(window);
        state->droppedHeight = create->cy;
        const DWORD type = StyleOf(window) & 3;
        if (type != CBS_SIMPLE)
            SetWindowPos(window, nullptr, 0, 0, create->cx, kClosedHeight, SWP_NOMOVE | SWP_NOZORDER);
        if (type == CBS_DROPDOWN || type == CBS_SIMPLE) {
            state->edit = CreateWindowExW(0, WC_EDIT, create->lpszName, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                          std::max(0, create->cx - kButtonWidth), kClosedHeight, window,
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboBoxEditId)),
                                          create->hInstance, nullptr);
            if (state->edit == nullptr)
                return -1;
        }
        return 0;
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
        if (StateOf<ComboState>(window)->dropped)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case CB_ADDSTRING: {
        auto* state = StateOf<ComboState>(window);
        const int index = state->items.Add(WideOf(reinterpret_cast<LPCWSTR>(lParam)), (StyleOf(window) & CBS_SORT) != 0);
        if (index <= state->current)
            ++state->current;
        return index;
    }
    case CB_INSERTSTRING: {
        auto* state = StateOf<ComboState>(window);
        const int index = state->items.Insert(static_cast<int>(static_cast<INT_PTR>(wParam)),
                                              WideOf(reinterpret_cast<LPCWSTR>(lParam)));
        if (index != -1 && index <= state->current)
            ++state->current;
        return index == -1 ? CB_ERR : index;
    }
    case CB_DELETESTRING: {
        auto* state = StateOf<ComboState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        const int left = state->items.Remove(index);
        if (left < 0)
            return CB_ERR;
        if (index == state->current)
            Select(window, *state, -1);
        else if (index < state->current)
            --state->current;
        return left;
    }
    case CB_RESETCONTENT: {
        auto* state = StateOf<ComboState>(window);
        state->items.Clear();
        Select(window, *state, -1);
        return CB_OKAY;
    }
    case CB_GETCOUNT:
        return StateOf<ComboState>(window)->items.Count();
    case CB_GETCURSEL:
        return StateOf<ComboState>(window)->current;
    case CB_SETCURSEL: {
        auto* state = StateOf<ComboState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        Select(window, *state, index);
        return state->items.Valid(index) ? index : CB_ERR;
    }
    case CB_GETLBTEXT: {
        auto* state = StateOf<ComboState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (!state->items.Valid(index) || lParam == 0)
            return CB_ERR;
        const std::u16string& text = state->items.At(index).text;
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN: {
        auto* state = StateOf<ComboState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        return state->items.Valid(index) ? static_cast<LRESULT>(state->items.At(index).text.size()) : CB_ERR;
    }
    case CB_GETITEMDATA: {
        auto* state = StateOf<ComboState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        return state->items.Valid(index) ? state->items.At(index).data : CB_ERR;
    }
    case CB_SETITEMDATA: {
        auto* state = StateOf<ComboState>(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (!state->items.Valid(index))
            return CB_ERR;
        state->items.At(index).data = lParam;
        return CB_OKAY;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        auto* state = StateOf<ComboState>(window);
        const int index = state->items.Find(static_cast<int>(static_cast<INT_PTR>(wParam)),
                                            WideOf(reinterpret_cast<LPCWSTR>(lParam)), message == CB_FINDSTRINGEXACT);
        if (message == CB_SELECTSTRING && index != -1)
            Select(window, *state, index);
        return index == -1 ? CB_ERR : index;
    }
    case CB_SHOWDROPDOWN:
        if (wParam != 0)
            Open(window);
        else
            Close(window, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return StateOf<ComboState>(window)->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam == 0)
            return CB_ERR;
        *reinterpret_cast<RECT*>(lParam) = DroppedRect(window, *StateOf<ComboState>(window));
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        return static_cast<int>(static_cast<INT_PTR>(wParam)) == -1 ? kClosedHeight - 6 : kItemHeight;
    case CB_SETITEMHEIGHT:
        return CB_OKAY;
    case CB_LIMITTEXT:
        if (HWND edit = StateOf<ComboState>(window)->edit)
            SendMessageW(edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (HWND edit = StateOf<ComboState>(window)->edit)
            return SendMessageW(edit, EM_GETSEL, wParam, lParam);
        return CB_ERR;
    case CB_SETEDITSEL:
        if (HWND edit = StateOf<ComboState>(window)->edit) {
            SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)))),
                         static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam))));
            return TRUE;
        }
        return CB_ERR;
    case WM_SETTEXT: {
        auto* state = StateOf<ComboState>(window);
        if (state->edit != nullptr) {
            state->settingEdit = true;
            SetWindowTextW(state->edit, reinterpret_cast<LPCWSTR>(lParam));
            state->settingEdit = false;
            return TRUE;
        }
        const int index = state->items.Find(-1, WideOf(reinterpret_cast<LPCWSTR>(lParam)), true);
        if (index == -1)
            return CB_ERR;
        Select(window, *state, index);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (HWND edit = StateOf<ComboState>(window)->edit)
            return SendMessageW(edit, message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFONT:
        if (HWND edit = StateOf<ComboState>(window)->edit)
            SendMessageW(edit, WM_SETFONT, wParam, lParam);
        return ControlDefault(window, message, wParam, lParam);
    case WM_ENABLE:
        if (HWND edit = StateOf<ComboState>(window)->edit)
            EnableWindow(edit, static_cast<BOOL>(wParam));
        return ControlDefault(window, message, wParam, lParam);
    case WM_SETFOCUS: {
        auto* state = StateOf<ComboState>(window);
        if (state->edit != nullptr) {
            SetFocus(state->edit);
            return 0;
        }
        if (!state->focused) {
            state->focused = true;
            InvalidateRect(window, nullptr, TRUE);
            NotifyParent(window, CBN_SETFOCUS);
        }
        return 0;
    }
    case WM_KILLFOCUS:
        if (reinterpret_cast<HWND>(wParam) != nullptr && reinterpret_cast<HWND>(wParam) == StateOf<ComboState>(window)->edit)
            return 0;
        LoseFocus(window);
        return 0;
    case WM_COMMAND: {
        auto* state = StateOf<ComboState>(window);
        if (reinterpret_cast<HWND>(lParam) != state->edit || state->edit == nullptr)
            return 0;
        switch (HIWORD(static_cast<DWORD>(wParam))) {
        case EN_CHANGE:
            if (!state->settingEdit)
                NotifyParent(window, CBN_EDITCHANGE);
            break;
        case EN_UPDATE:
            if (!state->settingEdit)
                NotifyParent(window, CBN_EDITUPDATE);
            break;
        case EN_SETFOCUS:
            if (!state->focused) {
                state->focused = true;
                SendMessageW(state->edit, EM_SETSEL, 0, -1);
                NotifyParent(window, CBN_SETFOCUS);
            }
            break;
        case EN_KILLFOCUS:
            if (GetFocus() != window)
                LoseFocus(window);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
        // The edit field's colours are its combo box's parent's to choose.
        if (HWND parent = GetParent(window))
            return SendMessageW(parent, message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        KeyDown(window, message, wParam);
        return 0;
    case WM_CHAR: {
        auto* state = StateOf<ComboState>(window);
        if (state->edit == nullptr && wParam >= 0x20) {
            const std::u16string prefix(1, static_cast<char16_t>(wParam));
            const int index = state->items.Find(state->current, prefix, false);
            if (index != -1)
                MoveSelection(window, index);
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        auto* state = StateOf<ComboState>(window);
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &screen);
        if (state->dropped) {
            const int index = ItemAt(window, *state, screen);
            if (index != -1) {
                state->hot = index;
                state->heldSelection = true;
                return 0;
            }
            Close(window, false);
            return 0;
        }
        if (state->edit != nullptr)
            SetFocus(state->edit);
        else
            SetFocus(window);
        state = StateOf<ComboState>(window);
        RECT client{};
        GetClientRect(window, &client);
        if (state != nullptr && (state->edit == nullptr || GET_X_LPARAM(lParam) >= client.right - kButtonWidth))
            Open(window);
        return 0;
    }
    case WM_MOUSEMOVE: {
        auto* state = StateOf<ComboState>(window);
        if (state->dropped) {
            POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(window, &screen);
            if (const int index = ItemAt(window, *state, screen); index != -1)
                state->hot = index;
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        auto* state = StateOf<ComboState>(window);
        if (!state->dropped)
            return 0;
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &screen);
        const int index = ItemAt(window, *state, screen);
        if (index != -1 && state->heldSelection) {
            state->hot = index;
            Close(window, true);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // The list closes when something else takes the mouse.
        if (reinterpret_cast<HWND>(lParam) != window) {
            auto* state = StateOf<ComboState>(window);
            if (state != nullptr && state->dropped) {
                state->dropped = false;
                NotifyParent(window, CBN_SELENDCANCEL);
                NotifyParent(window, CBN_CLOSEUP);
            }
        }
        return 0;
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_COMBOBOX, &ComboProc), true);

}  // namespace
}  // namespace platform_ui
