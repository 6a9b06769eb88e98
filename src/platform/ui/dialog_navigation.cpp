// The dialog manager's keyboard: tab and group order, and IsDialogMessage.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
DWORD ExStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)); }

bool IsControlParent(HWND window) { return (ExStyleOf(window) & WS_EX_CONTROLPARENT) != 0; }

// The dialog's controls in order, looking into visible and enabled control parents (which
// are not controls themselves).
void CollectControls(HWND parent, std::vector<HWND>& out)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const DWORD style = StyleOf(child);
        if (IsControlParent(child) && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0)
            CollectControls(child, out);
        else
            out.push_back(child);
    }
}

std::vector<HWND> ControlsOf(HWND dialog)
{
    std::vector<HWND> controls;
    CollectControls(dialog, controls);
    return controls;
}

// A control can take the focus when it and the windows up to the dialog are visible and enabled.
bool Usable(HWND dialog, HWND control)
{
    for (HWND window = control; window != nullptr && window != dialog; window = GetParent(window))
        if ((StyleOf(window) & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE)
            return false;
    return true;
}

bool IsTabStop(HWND dialog, HWND control) { return (StyleOf(control) & WS_TABSTOP) != 0 && Usable(dialog, control); }

// The position of a window among the controls: itself, or the control that contains it.
long PositionOf(const std::vector<HWND>& controls, HWND window)
{
    for (HWND at = window; at != nullptr; at = GetParent(at)) {
        const auto it = std::find(controls.begin(), controls.end(), at);
        if (it != controls.end())
            return it - controls.begin();
        if ((StyleOf(at) & WS_CHILD) == 0)
            break;
    }
    return -1;
}

HWND ItemOf(const std::vector<HWND>& controls, long index) { return controls[static_cast<std::size_t>(index)]; }

bool IsButtonType(HWND window, DWORD type)
{
    return IsClass(window, WC_BUTTON) && (StyleOf(window) & BS_TYPEMASK) == type;
}

// The character a control's text marks with "&", folded to lower case; 0 without one.
char16_t MnemonicOf(HWND control)
{
    if (IsClass(control, WC_STATIC) && (StyleOf(control) & SS_NOPREFIX) != 0)
        return 0;
    const std::u16string text = TextOf(control);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        char16_t c = text[i + 1];
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return 0;
}

// Acts on the control whose mnemonic is c: a label or group box hands the focus to the next
// tab stop after it, a button is clicked, anything else takes the focus.
bool ActivateMnemonic(HWND dialog, HWND from, char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        c = static_cast<char16_t>(c - u'A' + u'a');
    const std::vector<HWND> controls = ControlsOf(dialog);
    if (controls.empty())
        return false;
    const long start = PositionOf(controls, from);
    const long count = static_cast<long>(controls.size());
    for (long step = 1; step <= count; ++step) {
        const long index = ((start < 0 ? -1 : start) + step) % count;
        HWND control = ItemOf(controls, index);
        if (!Usable(dialog, control) || MnemonicOf(control) != c)
            continue;
        const bool label = IsClass(control, WC_STATIC) || IsButtonType(control, BS_GROUPBOX);
        if (label) {
            for (long next = 1; next < count; ++next) {
                HWND target = ItemOf(controls, (index + next) % count);
                if (IsTabStop(dialog, target)) {
                    DialogSetFocus(target);
                    return true;
                }
            }
            return true;
        }
        if (IsClass(control, WC_BUTTON)) {
            DialogSetFocus(control);
            SendMessageW(control, BM_CLICK, 0, 0);
        } else {
            DialogSetFocus(control);
        }
        return true;
    }
    return false;
}

bool Inside(HWND dialog, HWND window) { return window != nullptr && (window == dialog || IsChild(dialog, window)); }

void PressButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (button != nullptr && !IsWindowEnabled(button))
        return;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void Enter(HWND dialog, HWND focus)
{
    int id = 0;
    if (focus != nullptr && Inside(dialog, focus) &&
        (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0)
        id = GetDlgCtrlID(focus);
    if (id == 0) {
        const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        id = HIWORD(static_cast<DWORD>(defaultId)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(defaultId)) : IDOK;
    }
    PressButton(dialog, id);
}

void Arrow(HWND dialog, HWND current, bool previous)
{
    HWND next = GetNextDlgGroupItem(dialog, current, previous ? TRUE : FALSE);
    if (next == nullptr || next == current)
        return;
    DialogSetFocus(next);
    // An automatic radio button is checked as the arrows reach it.
    if (IsButtonType(next, BS_AUTORADIOBUTTON))
        SendMessageW(next, BM_CLICK, 0, 0);
}

}  // namespace
}  // namespace platform_ui

using namespace platform_ui;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog))
        return nullptr;
    const std::vector<HWND> controls = ControlsOf(dialog);
    const long count = static_cast<long>(controls.size());
    if (count == 0)
        return nullptr;
    const long start = control != nullptr ? PositionOf(controls, control) : -1;
    if (start < 0) {
        for (long i = 0; i < count; ++i) {
            HWND candidate = ItemOf(controls, previous ? count - 1 - i : i);
            if (IsTabStop(dialog, candidate))
                return candidate;
        }
        return nullptr;
    }
    for (long step = 1; step <= count; ++step) {
        const long index = previous ? (start - step + count * 2) % count : (start + step) % count;
        HWND candidate = ItemOf(controls, index);
        if (IsTabStop(dialog, candidate))
            return candidate;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog))
        return nullptr;
    const std::vector<HWND> controls = ControlsOf(dialog);
    const long count = static_cast<long>(controls.size());
    long at = control != nullptr ? PositionOf(controls, control) : -1;
    if (count == 0)
        return nullptr;
    if (at < 0)
        at = 0;
    // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
    long first = at;
    while (first > 0 && (StyleOf(ItemOf(controls, first)) & WS_GROUP) == 0)
        --first;
    long last = at + 1;
    while (last < count && (StyleOf(ItemOf(controls, last)) & WS_GROUP) == 0)
        ++last;
    const long size = last - first;
    for (long step = 1; step <= size; ++step) {
        const long offset = previous ? (at - first - step + size * 2) % size : (at - first + step) % size;
        HWND candidate = ItemOf(controls, first + offset);
        if (Usable(dialog, candidate))
            return candidate;
    }
    return control;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (msg == nullptr || !FindOwn(dialog) || !Inside(dialog, msg->hwnd))
        return FALSE;
    HWND focus = GetFocus();
    HWND current = Inside(dialog, focus) ? focus : msg->hwnd;
    switch (msg->message) {
    case WM_KEYDOWN: {
        const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if ((code & DLGC_WANTMESSAGE) != 0)
            break;
        switch (msg->wParam) {
        case VK_TAB:
            if ((code & DLGC_WANTTAB) != 0)
                break;
            SendMessageW(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if ((code & DLGC_WANTARROWS) != 0)
                break;
            Arrow(dialog, current, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            return TRUE;
        case VK_RETURN:
            Enter(dialog, focus);
            return TRUE;
        case VK_ESCAPE:
        case VK_CANCEL:
            PressButton(dialog, IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if ((code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) != 0)
            break;
        if (msg->wParam == u'\t' && (code & DLGC_WANTTAB) != 0)
            break;
        // A control that wants no characters lets a letter choose the control it marks.
        if (msg->wParam > u' ')
            ActivateMnemonic(dialog, current, static_cast<char16_t>(msg->wParam));
        return TRUE;
    }
    case WM_SYSCHAR:
        if (ActivateMnemonic(dialog, current, static_cast<char16_t>(msg->wParam)))
            return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
