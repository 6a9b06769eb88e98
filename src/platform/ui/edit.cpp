// The Edit control: a text with a selection. A single-line edit tells its parent EN_UPDATE
// and EN_CHANGE for every change of its text, WM_SETTEXT included; a read-only edit takes
// no typing but keeps its text selectable.
#include <algorithm>
#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

constexpr int kDefaultLimit = 30000;

struct EditState : ControlState {
    int selStart = 0;
    int selEnd = 0;
    bool modified = false;
    int limit = kDefaultLimit;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// The combo box an edit field belongs to, or null.
HWND OwningComboBox(HWND window)
{
    HWND parent = GetParent(window);
    return parent != nullptr && IsClass(parent, WC_COMBOBOX) && (StyleOf(window) & WS_CHILD) != 0 ? parent : nullptr;
}

void Changed(HWND window, bool notifyChange)
{
    InvalidateRect(window, nullptr, TRUE);
    NotifyParent(window, EN_UPDATE);
    if (notifyChange && IsWindow(window))
        NotifyParent(window, EN_CHANGE);
}

// Replaces the selection with text; false when the limit refuses it.
bool ReplaceSelection(HWND window, std::u16string_view text)
{
    auto* state = StateOf<EditState>(window);
    std::u16string current = TextOf(window);
    const int length = static_cast<int>(current.size());
    const int from = std::clamp(std::min(state->selStart, state->selEnd), 0, length);
    const int to = std::clamp(std::max(state->selStart, state->selEnd), 0, length);
    if (length - (to - from) + static_cast<int>(text.size()) > state->limit) {
        NotifyParent(window, EN_MAXTEXT);
        return false;
    }
    current.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), text);
    StoreText(window, current);
    state->selStart = state->selEnd = from + static_cast<int>(text.size());
    state->modified = true;
    return true;
}

void TypeCharacter(HWND window, char16_t c)
{
    const DWORD style = StyleOf(window);
    if ((style & ES_READONLY) != 0)
        return;
    auto* state = StateOf<EditState>(window);
    if (c == 0x08) {
        if (state->selStart == state->selEnd) {
            if (state->selStart == 0)
                return;
            state->selStart -= 1;
        }
        ReplaceSelection(window, u"");
        Changed(window, true);
        return;
    }
    if (c < 0x20 && !(c == u'\r' && (style & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)))
        return;
    if ((style & ES_NUMBER) != 0 && (c < u'0' || c > u'9'))
        return;
    if ((style & ES_UPPERCASE) != 0 && c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - u'a' + u'A');
    if ((style & ES_LOWERCASE) != 0 && c >= u'A' && c <= u'Z')
        c = static_cast<char16_t>(c - u'A' + u'a');
    const std::u16string text = c == u'\r' ? std::u16string(u"\r\n") : std::u16string(1, c);
    if (ReplaceSelection(window, text))
        Changed(window, true);
}

void KeyDown(HWND window, WPARAM key)
{
    auto* state = StateOf<EditState>(window);
    const int length = static_cast<int>(TextOf(window).size());
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    auto moveTo = [&](int caret) {
        caret = std::clamp(caret, 0, length);
        state->selEnd = caret;
        if (!shift)
            state->selStart = caret;
    };
    switch (key) {
    case VK_LEFT: moveTo(state->selEnd - 1); break;
    case VK_RIGHT: moveTo(state->selEnd + 1); break;
    case VK_HOME: moveTo(0); break;
    case VK_END: moveTo(length); break;
    case VK_DELETE:
        if ((StyleOf(window) & ES_READONLY) != 0)
            break;
        if (state->selStart == state->selEnd) {
            if (state->selEnd >= length)
                break;
            state->selEnd += 1;
        }
        ReplaceSelection(window, u"");
        Changed(window, true);
        break;
    default:
        break;
    }
}

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if ((StyleOf(window) & ES_MULTILINE) != 0)
            code |= DLGC_WANTALLKEYS;
        // While its combo box's list is dropped, Enter and Escape close the list.
        if (HWND combo = OwningComboBox(window); combo != nullptr && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETTEXT: {
        DefWindowProcW(window, WM_SETTEXT, wParam, lParam);
        auto* state = StateOf<EditState>(window);
        state->selStart = state->selEnd = 0;
        state->modified = false;
        // A multi-line edit does not tell WM_SETTEXT's change.
        if ((StyleOf(window) & ES_MULTILINE) == 0)
            Changed(window, true);
        return TRUE;
    }
    case EM_GETSEL: {
        const auto* state = StateOf<EditState>(window);
        const DWORD from = static_cast<DWORD>(std::min(state->selStart, state->selEnd));
        const DWORD to = static_cast<DWORD>(std::max(state->selStart, state->selEnd));
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = from;
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = to;
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to)));
    }
    case EM_SETSEL: {
        auto* state = StateOf<EditState>(window);
        const int length = static_cast<int>(TextOf(window).size());
        const int start = static_cast<int>(static_cast<INT_PTR>(wParam));
        const int end = static_cast<int>(lParam);
        if (start == -1) {
            state->selStart = state->selEnd;
        } else {
            state->selStart = std::clamp(start, 0, length);
            state->selEnd = end < 0 ? length : std::clamp(end, 0, length);
        }
        return 0;
    }
    case EM_REPLACESEL:
        if (ReplaceSelection(window, WideOf(reinterpret_cast<LPCWSTR>(lParam))))
            Changed(window, true);
        return 0;
    case EM_SETREADONLY:
        if (const auto found = FindOwn(window)) {
            if (wParam != 0)
                found->style |= ES_READONLY;
            else
                found->style &= ~ES_READONLY;
            found->needsPaint = true;
        }
        return TRUE;
    case EM_GETMODIFY:
        return StateOf<EditState>(window)->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        StateOf<EditState>(window)->modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        StateOf<EditState>(window)->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return StateOf<EditState>(window)->limit;
    case EM_CANUNDO:
    case EM_UNDO:
        return FALSE;
    case EM_GETLINECOUNT: {
        const std::u16string text = TextOf(window);
        return 1 + std::count(text.begin(), text.end(), u'\n');
    }
    case WM_CHAR:
        TypeCharacter(window, static_cast<char16_t>(wParam));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The combo box of a drop-down edit takes the keys of its list.
        if (HWND combo = OwningComboBox(window);
            combo != nullptr && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR ||
                                 wParam == VK_NEXT || wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            SendMessageW(combo, message, wParam, lParam);
            return 0;
        }
        if (message == WM_KEYDOWN)
            KeyDown(window, wParam);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        auto* state = StateOf<EditState>(window);
        state->selStart = state->selEnd = static_cast<int>(TextOf(window).size());
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(window, nullptr, TRUE);
        NotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, TRUE);
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_EDIT, &EditProc), true);

}  // namespace
}  // namespace platform_ui
