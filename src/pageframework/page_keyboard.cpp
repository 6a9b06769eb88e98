// A page's keyboard inside its host view: the page's TranslateAccelerator, the
// pre-translation of keys and mnemonics at the two page levels, and the focus and
// default-button handling of the page dialog.
#include "pageframework/parameter_page.h"

#include <cctype>

#include "pageframework/control_kinds.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

constexpr int kControlTextChars = 256;

bool InRange(UINT message, UINT first, UINT last) { return message >= first && message <= last; }
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }
bool Inside(HWND ancestor, HWND window) { return window != nullptr && (window == ancestor || IsChild(ancestor, window)); }

// The direct child of parent that holds window (window itself when it is one); null when
// window is not below parent.
HWND DirectChild(HWND parent, HWND window)
{
    while (window != nullptr) {
        HWND up = GetParent(window);
        if (up == parent)
            return window;
        window = up;
    }
    return nullptr;
}

std::string WindowTextA(HWND window)
{
    char text[kControlTextChars] = {};
    const int length = GetWindowTextA(window, text, kControlTextChars);
    return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

bool IsButton(HWND window) { return ControlKindOfWindow(window) == kKindButton; }
DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// Whether text holds the mnemonic "&" + letter (compared in lower case).
bool HasMnemonic(const std::string& text, char letter)
{
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&' && std::tolower(static_cast<unsigned char>(text[i + 1])) == wanted)
            return true;
    }
    return false;
}

void SetButtonType(HWND button, DWORD type)
{
    SendMessageW(button, BM_SETSTYLE, (StyleOf(button) & ~BS_TYPEMASK) | type, TRUE);
}

}  // namespace

HRESULT ParameterPage::TranslateAccelerator(MSG* msg)
{
    return ComBoundary([&]() -> HRESULT {
        int leave = 0;
        if (PreTranslatePageKey(msg, &leave))
            return S_OK;
        if (leave != 0 || PageSite() == nullptr)
            return S_FALSE;
        return PageSite()->TranslateAccelerator(msg) == S_OK ? S_OK : S_FALSE;
    });
}

bool ParameterPage::PreTranslatePageKey(MSG* msg, int* leave) { return PreTranslateKeys(msg, leave, KeyRules::Dialog); }

bool ParameterPage::MnemonicFromOutside(const MSG& msg, HWND focus, HWND page, HWND host)
{
    const bool outside = focus == host || (Inside(GetParent(host), focus) && !Inside(page, focus));
    if (!outside)
        return false;
    const char letter = static_cast<char>(msg.wParam & 0xFF);
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowEnabled(child) || !HasMnemonic(WindowTextA(child), letter))
            continue;
        HWND target = GetNextDlgTabItem(page, GetNextDlgTabItem(page, child, TRUE), FALSE);
        if (target == nullptr)
            target = child;
        SetFocus(target);
        if (IsButton(target))
            SendMessageW(target, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

bool ParameterPage::PreTranslateKeys(MSG* msg, int* leave, KeyRules rules)
{
    *leave = 0;
    if (msg == nullptr)
        return false;
    const UINT message = msg->message;
    const bool keyboard = InRange(message, WM_KEYFIRST, WM_KEYLAST);
    if (!keyboard && !InRange(message, WM_MOUSEFIRST, WM_MOUSELAST))
        return false;
    HWND page = Window();
    if (page == nullptr)
        return false;
    HWND focus = GetFocus();
    HWND host = GetParent(page);
    if (message == WM_SYSCHAR && msg->wParam >= 'A' && MnemonicFromOutside(*msg, focus, page, host))
        return true;
    HWND first = GetWindow(page, GW_CHILD);
    HWND last = first == nullptr ? nullptr : GetNextDlgTabItem(page, first, TRUE);
    const bool shift = ShiftHeld();
    if (shift ? last == nullptr : first == nullptr)
        return false;
    const bool tab = message == WM_KEYDOWN && msg->wParam == VK_TAB;
    if (message == WM_KEYDOWN) {
        keyboardEntry_ = false;
        if (tab && focus == host) {
            keyboardEntry_ = true;
            SetFocus(page);  // the dialog puts it on its first tab stop
            return true;
        }
        if (!Inside(page, focus)) {
            if (!tab)
                return false;
            keyboardEntry_ = true;
            if (shift) {
                SetFocus(last);
                return true;
            }
            if (rules == KeyRules::Information && focus != host) {
                SetFocus(page);
                return true;
            }
            SetFocus(host);
            *leave = 1;
            return false;
        }
    }
    HWND focusChild = DirectChild(page, focus);
    HWND lastChild = DirectChild(page, last);
    // A hosted control (a grid) has the first word on its keys.
    if (focusChild != nullptr && !(rules == KeyRules::Information && tab && shift)) {
        const LRESULT answer = SendMessageW(focusChild, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(msg));
        if (rules == KeyRules::Information ? answer != 0 : answer == 1)
            return true;
    }
    const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_ESCAPE:
        case VK_CANCEL:
            if (ControlKindOfWindow(focus) == kKindEdit && WindowTextA(focus) != savedControlText_) {
                SetWindowTextA(focus, savedControlText_.c_str());
                return true;
            }
            return false;
        case VK_TAB: {
            if (code & DLGC_WANTTAB)
                return IsDialogMessageW(page, msg) != FALSE;
            HWND boundary = shift ? DirectChild(page, GetNextDlgTabItem(page, last, FALSE)) : lastChild;
            if (focusChild == boundary)
                return false;  // the host moves the focus out of the page
            return IsDialogMessageW(page, msg) != FALSE;
        }
        case VK_RETURN:
            if (IsButton(focus) && !IsAutoRadioButtonStyle(StyleOf(focus)) && !IsAutoCheckBoxStyle(StyleOf(focus)))
                return IsDialogMessageW(page, msg) != FALSE;
            return false;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (!IsButton(focus))
                return false;
            if (IsAutoRadioButtonStyle(StyleOf(focus)) || (code & DLGC_WANTARROWS))
                return IsDialogMessageW(page, msg) != FALSE;
            const bool backwards = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            if ((backwards && focus == first) || (!backwards && focus == last))
                return false;  // the host moves on
            return IsDialogMessageW(page, msg) != FALSE;
        }
        default:
            return false;
        }
    }
    if (message == WM_CHAR && code == 0)
        return false;
    return IsDialogMessageW(page, msg) != FALSE;
}

bool ParameterPage::OnButtonFocusChange(WPARAM wParam, LPARAM lParam)
{
    const WORD code = HIWORD(static_cast<DWORD>(wParam));
    HWND control = reinterpret_cast<HWND>(lParam);
    switch (code) {
    case kRestoreFocusNotification:
        if (savedFocus_ != nullptr) {
            keyboardEntry_ = true;
            SetFocus(savedFocus_);
        }
        return true;
    case BN_KILLFOCUS:
        if (!IsButton(control) || !IsDefaultPushButtonStyle(StyleOf(control)))
            return false;
        SetButtonType(control, BS_PUSHBUTTON);
        return true;
    case BN_SETFOCUS:
        if (!keyboardEntry_ || !IsButton(control) || !IsPushButtonStyle(StyleOf(control)))
            return false;
        SetButtonType(control, BS_DEFPUSHBUTTON);
        return true;
    default:
        return false;
    }
}

bool ParameterPage::RememberControlText(WPARAM wParam, LPARAM lParam)
{
    const WORD code = HIWORD(static_cast<DWORD>(wParam));
    if (code != EN_SETFOCUS && code != BN_SETFOCUS && code != CBN_SETFOCUS && code != LBN_SETFOCUS)
        return false;
    savedControlText_ = WindowTextA(reinterpret_cast<HWND>(lParam));
    return true;
}

LRESULT ParameterPage::OnStyleChanging(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) == GWL_EXSTYLE) {
        // The page always takes part in its host's Tab navigation.
        reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew |= WS_EX_CONTROLPARENT;
        return 0;
    }
    return 1;
}

}  // namespace k7140
