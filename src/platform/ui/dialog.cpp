#include "platform/ui/dialog.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/automation/code_page.h"
#include "platform/system/function_boundary.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

constexpr SIZE kSystemBaseUnits{8, 16};

struct DialogState : ControlState {
    HFONT ownFont = nullptr;  // made from the template, deleted with the dialog
    SIZE baseUnits = kSystemBaseUnits;
    WORD defaultId = 0;
    ~DialogState() override
    {
        if (ownFont != nullptr)
            DeleteObject(ownFont);
    }
};

// The dialog procedure of the dialog being created, until its WM_NCCREATE takes it.
thread_local DLGPROC t_pendingDialogProc = nullptr;

DialogState* DialogOf(HWND dialog) { return StateOf<DialogState>(dialog); }

DLGPROC DialogProcOf(HWND dialog) { return reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC)); }

LONG Map(int units, int base, int divisor) { return MulDiv(units, base, divisor); }

HFONT TemplateFont(const DialogTemplate& dialogTemplate)
{
    if ((dialogTemplate.style & DS_SETFONT) == 0 || dialogTemplate.faceName == nullptr)
        return nullptr;
    return CreateFontW(-MulDiv(dialogTemplate.pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                       0, 0, dialogTemplate.faceName);
}

SIZE BaseUnitsOf(HFONT font)
{
    TEXTMETRICW metrics{};
    if (font == nullptr || !GetFontMetrics(font, &metrics))
        return kSystemBaseUnits;
    // The average width of the letters: 6 for "MS Sans Serif" 8 point, whose height is 13.
    return SIZE{(metrics.tmHeight * 6 + 6) / 13, metrics.tmHeight};
}

const DialogInitEntry* InitDataFor(const DialogTemplate& dialogTemplate, WORD id)
{
    for (const DialogInitEntry& entry : dialogTemplate.initData)
        if (entry.controlId == id && entry.message == WM_OCC_LOADFROMSTREAM)
            return &entry;
    return nullptr;
}

bool CreateItem(HWND dialog, HINSTANCE instance, const DialogTemplate& dialogTemplate, const DialogItemTemplate& item,
                SIZE base, HFONT font)
{
    const bool activeX = item.className != nullptr && item.className[0] == u'{';
    const char16_t* className = activeX ? AXWIN_CLASS : item.className;
    const char16_t* text = activeX ? item.className : item.text;
    ActiveXCreationData creation{};
    if (const DialogInitEntry* init = InitDataFor(dialogTemplate, item.id))
        creation.data = init->data;
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, className, text, item.style | WS_CHILD,
                                   Map(item.x, base.cx, 4), Map(item.y, base.cy, 8), Map(item.cx, base.cx, 4),
                                   Map(item.cy, base.cy, 8), dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance,
                                   activeX || EqualsIgnoringCase(className, AXWIN_CLASS) ? &creation : nullptr);
    if (control == nullptr)
        return false;
    // Template order is z-order and tab order: each item goes below the ones before it.
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    if (font != nullptr)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (EqualsIgnoringCase(className, WC_BUTTON) && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        DialogState* state = DialogOf(dialog);
        if (state->defaultId == 0)
            state->defaultId = item.id;
    }
    return true;
}

}  // namespace

void DialogSetFocus(HWND control)
{
    if (control == nullptr)
        return;
    if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

}  // namespace platform_ui

using namespace platform_ui;

namespace {
const bool g_registered = (RegisterSystemClass(WC_DIALOG, &DefDlgProcW, DLGWINDOWEXTRA), true);
}

SIZE DialogTemplateBaseUnits(const DialogTemplate& dialogTemplate)
{
    HFONT font = TemplateFont(dialogTemplate);
    const SIZE base = BaseUnitsOf(font);
    if (font != nullptr)
        DeleteObject(font);
    return base;
}

SIZE DialogTemplateSize(const DialogTemplate& dialogTemplate)
{
    const SIZE base = DialogTemplateBaseUnits(dialogTemplate);
    return SIZE{Map(dialogTemplate.cx, base.cx, 4), Map(dialogTemplate.cy, base.cy, 8)};
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam)
{
    return LastErrorBoundary<HWND>(nullptr, [&]() -> HWND {
        if (dialogTemplate == nullptr)
            return nullptr;
        const DialogTemplate& t = *dialogTemplate;
        HFONT font = TemplateFont(t);
        const SIZE base = BaseUnitsOf(font);
        DWORD exStyle = t.exStyle;
        if ((t.style & DS_CONTROL) != 0)
            exStyle |= WS_EX_CONTROLPARENT;
        if ((t.style & DS_MODALFRAME) != 0)
            exStyle |= WS_EX_DLGMODALFRAME;
        const DWORD style = t.style & ~WS_VISIBLE;
        RECT rect{0, 0, Map(t.cx, base.cx, 4), Map(t.cy, base.cy, 8)};
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
        int x = Map(t.x, base.cx, 4);
        int y = Map(t.y, base.cy, 8);
        if ((style & WS_CHILD) == 0 && parent != nullptr && (t.style & DS_ABSALIGN) == 0) {
            POINT origin{x, y};
            ClientToScreen(parent, &origin);
            x = origin.x;
            y = origin.y;
        }
        t_pendingDialogProc = dialogProc;
        HWND dialog = CreateWindowExW(exStyle, WC_DIALOG, t.caption, style, x, y, rect.right - rect.left,
                                      rect.bottom - rect.top, parent, nullptr, instance, nullptr);
        t_pendingDialogProc = nullptr;
        if (dialog == nullptr) {
            if (font != nullptr)
                DeleteObject(font);
            return nullptr;
        }
        bool fontOwned = false;  // by the dialog, which frees it as it goes
        try {
            DialogState* state = DialogOf(dialog);
            state->ownFont = font;
            fontOwned = true;
            state->baseUnits = base;
            if (font != nullptr)
                SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            for (const DialogItemTemplate& item : t.items) {
                if (!IsWindow(dialog))
                    return nullptr;
                if (!CreateItem(dialog, instance, t, item, base, font) && (t.style & DS_NOFAILCREATE) == 0) {
                    DestroyWindow(dialog);
                    return nullptr;
                }
            }
            if (!IsWindow(dialog))
                return nullptr;
            HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
            const bool takesFocus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) != 0;
            if (!IsWindow(dialog))
                return nullptr;
            const bool visible =
                (t.style & WS_VISIBLE) != 0 && (parent == nullptr || (style & WS_CHILD) == 0 || IsWindowVisible(parent));
            if ((t.style & WS_VISIBLE) != 0)
                ShowWindow(dialog, SW_SHOWNORMAL);
            // A hidden dialog (a page not yet shown) must not take the focus from what has it.
            if (takesFocus && visible && first != nullptr && IsWindow(first))
                DialogSetFocus(first);
            return IsWindow(dialog) ? dialog : nullptr;
        } catch (const std::bad_alloc&) {
            // A dialog that could not be made whole goes with its items and font; nobody has it.
            if (IsWindow(dialog))
                DestroyWindow(dialog);
            if (!fontOwned && font != nullptr)
                DeleteObject(font);
            throw;
        }
    });
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!FindOwn(dialog))
        return 0;
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(std::exchange(t_pendingDialogProc, nullptr)));
    if (DLGPROC proc = DialogProcOf(dialog)) {
        const INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (IsDialogProcResultMessage(message)) {
            if (handled != 0 || message == WM_INITDIALOG)
                return handled;
        } else if (handled != 0) {
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(dialog))
            return 0;
    }
    switch (message) {
    case WM_SETFONT:
        return ControlDefault(dialog, message, wParam, lParam);
    case WM_GETFONT:
        return ControlDefault(dialog, message, wParam, lParam);
    case DM_GETDEFID: {
        const WORD id = DialogOf(dialog)->defaultId;
        return id != 0 ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        DialogState* state = DialogOf(dialog);
        const WORD old = state->defaultId;
        const WORD id = static_cast<WORD>(wParam);
        // The dialog manager restyles the push buttons it makes default or not.
        if (HWND button = GetDlgItem(dialog, old); button != nullptr && old != id && IsClass(button, WC_BUTTON) &&
                                                   (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            SendMessageW(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND button = GetDlgItem(dialog, id); button != nullptr && IsClass(button, WC_BUTTON) &&
                                                  (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON)
            SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        state->defaultId = id;
        return TRUE;
    }
    case DM_REPOSITION:
        return 0;
    case WM_NEXTDLGCTL: {
        HWND target = LOWORD(static_cast<DWORD>(lParam)) != 0
                          ? reinterpret_cast<HWND>(wParam)
                          : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (target != nullptr && (target == dialog || IsChild(dialog, target)))
            DialogSetFocus(target);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (first == nullptr)
            first = GetWindow(dialog, GW_CHILD);
        if (first != nullptr)
            DialogSetFocus(first);
        return 0;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel == nullptr || IsWindowEnabled(cancel))
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (rect == nullptr || !FindOwn(dialog) || !IsClass(dialog, WC_DIALOG))
        return FALSE;
    const SIZE base = DialogOf(dialog)->baseUnits;
    rect->left = Map(rect->left, base.cx, 4);
    rect->right = Map(rect->right, base.cx, 4);
    rect->top = Map(rect->top, base.cy, 8);
    rect->bottom = Map(rect->bottom, base.cy, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(kSystemBaseUnits.cx), static_cast<WORD>(kSystemBaseUnits.cy)));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount)
{
    return static_cast<UINT>(GetWindowTextW(GetDlgItem(dialog, id), text, maxCount));
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount)
{
    return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), text, maxCount));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND button = GetDlgItem(dialog, id);
    if (button == nullptr)
        return FALSE;
    SendMessageW(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (HWND button = GetDlgItem(dialog, id))
            SendMessageW(button, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
