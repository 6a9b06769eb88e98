// The Button control: push buttons, check boxes, radio buttons and group boxes, by the type
// in BS_TYPEMASK. Focus notifications reach the parent only with BS_NOTIFY; BM_SETCHECK
// notifies nobody.
#include <algorithm>
#include <utility>
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

struct ButtonState : ControlState {
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    HANDLE image = nullptr;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
DWORD TypeOf(HWND window) { return StyleOf(window) & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

void SetCheck(HWND window, WPARAM check)
{
    const DWORD type = TypeOf(window);
    if (!IsRadio(type) && !IsCheck(type))
        return;
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
        check = BST_CHECKED;
    auto* state = StateOf<ButtonState>(window);
    if (state->check != check)
        InvalidateRect(window, nullptr, TRUE);
    state->check = check & 3;
    // A checked radio button is the one its group is entered at by Tab.
    if (IsRadio(type)) {
        const auto found = FindOwn(window);
        if (state->check == BST_CHECKED)
            found->style |= WS_TABSTOP;
        else
            found->style &= ~WS_TABSTOP;
    }
}

// The other automatic radio buttons of the window's group: the siblings between the group's
// WS_GROUP marks.
void UncheckGroup(HWND window)
{
    HWND parent = GetParent(window);
    if (parent == nullptr)
        return;
    std::vector<HWND> siblings;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        siblings.push_back(child);
    const auto at = std::find(siblings.begin(), siblings.end(), window);
    if (at == siblings.end())
        return;
    auto first = at;
    while (first != siblings.begin() && (StyleOf(*first) & WS_GROUP) == 0)
        --first;
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && (StyleOf(*it) & WS_GROUP) != 0)
            break;
        if (*it != window && IsClass(*it, WC_BUTTON) && TypeOf(*it) == BS_AUTORADIOBUTTON)
            SetCheck(*it, BST_UNCHECKED);
    }
}

void Click(HWND window)
{
    const DWORD type = TypeOf(window);
    auto* state = StateOf<ButtonState>(window);
    switch (type) {
    case BS_AUTOCHECKBOX:
        SetCheck(window, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        SetCheck(window, state->check == BST_UNCHECKED ? BST_CHECKED
                         : state->check == BST_CHECKED ? BST_INDETERMINATE
                                                       : BST_UNCHECKED);
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(window, BST_CHECKED);
        UncheckGroup(window);
        break;
    default:
        break;
    }
    NotifyParent(window, BN_CLICKED);
}

LRESULT DialogCode(HWND window)
{
    switch (TypeOf(window)) {
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_OWNERDRAW:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DialogCode(window);
    case WM_NCHITTEST:
        return TypeOf(window) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case BM_GETCHECK: {
        const DWORD type = TypeOf(window);
        return IsRadio(type) || IsCheck(type) ? static_cast<LRESULT>(StateOf<ButtonState>(window)->check) : 0;
    }
    case BM_SETCHECK:
        SetCheck(window, wParam);
        return 0;
    case BM_GETSTATE: {
        const auto* state = StateOf<ButtonState>(window);
        return static_cast<LRESULT>(state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0));
    }
    case BM_SETSTATE: {
        auto* state = StateOf<ButtonState>(window);
        if (state->pushed != (wParam != 0))
            InvalidateRect(window, nullptr, TRUE);
        state->pushed = wParam != 0;
        return 0;
    }
    case BM_SETSTYLE: {
        // The button's type changes without WM_STYLECHANGING, as the dialog manager's own
        // default-button changes do.
        if (const auto found = FindOwn(window))
            found->style = (found->style & 0xFFFF0000u) | LOWORD(static_cast<DWORD>(wParam));
        if (LOWORD(static_cast<DWORD>(lParam)) != 0)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(window)) {
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(window, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_SETIMAGE: {
        auto* state = StateOf<ButtonState>(window);
        return reinterpret_cast<LRESULT>(std::exchange(state->image, reinterpret_cast<HANDLE>(lParam)));
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(StateOf<ButtonState>(window)->image);
    case WM_LBUTTONDOWN:
        if (TypeOf(window) == BS_GROUPBOX)
            return 0;
        SetFocus(window);
        StateOf<ButtonState>(window)->pushed = true;
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP: {
        auto* state = StateOf<ButtonState>(window);
        if (!state->pushed)
            return 0;
        state->pushed = false;
        if (GetCapture() == window)
            ReleaseCapture();
        RECT client{};
        GetClientRect(window, &client);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (PtInRect(&client, point))
            Click(window);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && TypeOf(window) != BS_GROUPBOX)
            StateOf<ButtonState>(window)->pushed = true;
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            auto* state = StateOf<ButtonState>(window);
            if (state->pushed) {
                state->pushed = false;
                Click(window);
            }
        }
        return 0;
    case WM_SETFOCUS:
        StateOf<ButtonState>(window)->focused = true;
        InvalidateRect(window, nullptr, TRUE);
        if ((StyleOf(window) & BS_NOTIFY) != 0)
            NotifyParent(window, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        auto* state = StateOf<ButtonState>(window);
        state->focused = false;
        state->pushed = false;
        InvalidateRect(window, nullptr, TRUE);
        if ((StyleOf(window) & BS_NOTIFY) != 0)
            NotifyParent(window, BN_KILLFOCUS);
        return 0;
    }
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_BUTTON, &ButtonProc), true);

}  // namespace
}  // namespace platform_ui
