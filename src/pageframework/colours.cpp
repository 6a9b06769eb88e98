// Colours of bound controls by their rows' states, the state indicators beside them, and the
// framework's part of the dialog's message map.
#include "pageframework/page_framework.h"

#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

// An indicator's text is read with at most this many characters.
constexpr int kIndicatorTextChars = 64;

WORD NotificationCode(WPARAM wParam) { return static_cast<WORD>((wParam >> 16) & 0xFFFF); }
WORD CommandId(WPARAM wParam) { return static_cast<WORD>(wParam & 0xFFFF); }

bool IsChangeNotification(WORD code)
{
    return code == EN_CHANGE || code == BN_CLICKED || code == CBN_EDITCHANGE || code == CBN_SELCHANGE ||
           code == LBN_SELCHANGE;
}

bool IsKillFocusNotification(WORD code)
{
    return code == EN_KILLFOCUS || code == BN_KILLFOCUS || code == CBN_KILLFOCUS || code == LBN_KILLFOCUS;
}

}  // namespace

HRESULT PageFramework::ResetColourScheme()
{
    scheme_.Reset();
    return S_OK;
}

HBRUSH PageFramework::ColourRow(HDC dc, LONG row, int schemeIndex)
{
    const ParameterMapRow& entry = map_[row];
    SetTextColor(dc, ResolveSchemeColour(scheme_.textColours[schemeIndex], entry.colourWord));
    return ReplaceBrush(dc, ResolveSchemeColour(scheme_.backgroundColours[schemeIndex], entry.colourWord));
}

HBRUSH PageFramework::ReplaceBrush(HDC dc, COLORREF background)
{
    SetBkColor(dc, background);
    // The new brush first: where it cannot be made, the control is painted in its default
    // colours (no brush), and the old brush is kept for the next time.
    HBRUSH brush = CreateSolidBrush(background);
    if (brush == nullptr)
        return nullptr;
    if (brush_ != nullptr)
        DeleteObject(brush_);
    brush_ = brush;
    return brush_;
}

LRESULT PageFramework::OnCtlColorEdit(UINT, HDC dc, HWND control, BOOL& handled)
{
    for (LONG row = 0; row < RowCount(); ++row) {
        const ParameterMapRow& entry = map_[row];
        const bool owns = entry.controlWindow != nullptr &&
                          (entry.controlWindow == control ||
                           ((entry.colourWord & kColourChildren) && IsChild(entry.controlWindow, control)));
        if (!owns)
            continue;
        const int index = scheme_.IndexOf(entry.stateFlags);
        if (index < 0)
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        if (entry.indicatorWindow != nullptr)
            EnableWindow(entry.indicatorWindow, TRUE);
        if (entry.colourWord & kColourWordUncoloured) {
            handled = FALSE;
            return 0;
        }
        return reinterpret_cast<LRESULT>(ColourRow(dc, row, index));
    }
    return 0;
}

LRESULT PageFramework::OnCtlColorListBox(UINT, HDC dc, HWND control, BOOL& handled)
{
    for (LONG row = 0; row < RowCount(); ++row) {
        const ParameterMapRow& entry = map_[row];
        if (entry.controlWindow == nullptr || entry.controlWindow != control)
            continue;
        const int index = scheme_.IndexOf(entry.stateFlags);
        if (index < 0)
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        const bool enabled = IsWindowEnabled(control) != FALSE;
        if (entry.indicatorWindow != nullptr)
            EnableWindow(entry.indicatorWindow, enabled ? TRUE : FALSE);
        if (!enabled)
            return 0;  // the default colours of a disabled list
        if (entry.colourWord & kColourWordUncoloured) {
            handled = FALSE;
            return 0;
        }
        return reinterpret_cast<LRESULT>(ColourRow(dc, row, index));
    }
    return 0;
}

LRESULT PageFramework::OnCtlColorStatic(UINT, HDC dc, HWND control, BOOL& handled)
{
    for (LONG row = 0; row < RowCount(); ++row) {
        const ParameterMapRow& entry = map_[row];
        if (entry.indicatorWindow != nullptr && entry.indicatorWindow == control)
            return ColourIndicator(dc, row, handled);
        if (entry.controlWindow == nullptr || entry.controlWindow != control)
            continue;
        const int index = scheme_.IndexOf(entry.stateFlags);
        if (index < 0)
            return 0;
        const bool enabled = IsWindowEnabled(control) != FALSE;
        if (entry.indicatorWindow != nullptr)
            EnableWindow(entry.indicatorWindow, enabled ? TRUE : FALSE);
        if (!enabled)
            return 0;
        if (entry.colourWord & kColourWordUncoloured) {
            handled = FALSE;
            return 0;
        }
        HBRUSH brush = ColourRow(dc, row, index);
        SelectObject(dc, brush);
        return reinterpret_cast<LRESULT>(brush);
    }
    return 0;
}

LRESULT PageFramework::ColourIndicator(HDC dc, LONG row, BOOL& handled)
{
    const ParameterMapRow& entry = map_[row];
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    const int index = scheme_.IndexOf(entry.stateFlags);
    if (index < 0)
        return 0;
    char text[kIndicatorTextChars + 1] = {};
    GetWindowTextA(entry.indicatorWindow, text, sizeof(text));
    if (entry.indicatorFlag == 1) {
        if (scheme_.indicatorTexts[index] != text)
            SetWindowTextA(entry.indicatorWindow, scheme_.indicatorTexts[index].c_str());
    } else if (text[0] != '\0') {
        SetWindowTextA(entry.indicatorWindow, "");
    }
    if (entry.colourWord & kColourWordUncoloured) {
        handled = FALSE;
        return 0;
    }
    SetTextColor(dc, ResolveSchemeColour(scheme_.indicatorColours[index], entry.colourWord));
    HBRUSH brush = ReplaceBrush(dc, background);
    if (entry.colourWord & kColourProgressBar) {
        if (!IsWindowEnabled(entry.indicatorWindow))
            return 0;
        SendMessageW(entry.controlWindow, PBM_SETBARCOLOR, 0,
                     static_cast<LPARAM>(ResolveSchemeColour(scheme_.textColours[index], entry.colourWord)));
        SendMessageW(entry.controlWindow, PBM_SETBKCOLOR, 0,
                     static_cast<LPARAM>(ResolveSchemeColour(scheme_.backgroundColours[index], entry.colourWord)));
    }
    return reinterpret_cast<LRESULT>(brush);
}

LRESULT PageFramework::OnCtlColorDialog(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT PageFramework::OnDrawItem(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

bool PageFramework::ProcessFrameworkMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    BOOL handled = TRUE;
    switch (message) {
    case WM_SHOWWINDOW:
        result = OnShowWindow(message, wParam, lParam, handled);
        return handled != FALSE;
    case WM_DRAWITEM:
        result = OnDrawItem(message, wParam, lParam, handled);
        return handled != FALSE;
    case WM_COMMAND: {
        const WORD code = NotificationCode(wParam);
        const WORD id = CommandId(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        // Code 5 (CBN_EDITCHANGE, LBN_KILLFOCUS) is a change first.
        if (IsChangeNotification(code)) {
            result = OnControlChange(code, id, control, handled);
            if (handled)
                return true;
        }
        if (IsKillFocusNotification(code)) {
            handled = TRUE;
            result = OnControlKillFocus(code, id, control, handled);
            return handled != FALSE;
        }
        return false;
    }
    case WM_CTLCOLOREDIT:
        result = OnCtlColorEdit(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), handled);
        return handled != FALSE;
    case WM_CTLCOLORLISTBOX:
        result = OnCtlColorListBox(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), handled);
        return handled != FALSE;
    case WM_CTLCOLORDLG:
        result = OnCtlColorDialog(message, wParam, lParam, handled);
        return handled != FALSE;
    case WM_CTLCOLORSTATIC:
        result = OnCtlColorStatic(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), handled);
        return handled != FALSE;
    default:
        return false;
    }
}

}  // namespace k7140
