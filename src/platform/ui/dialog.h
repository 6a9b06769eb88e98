// Dialogs from templates kept as constant tables, in dialog units, and the dialog manager:
// DefDlgProc, the default button, keyboard navigation (IsDialogMessage) and the items'
// initialisation data.
//
// A template's units map to pixels by the base units of its font: "MS Sans Serif" 8 point
// gives 6 x 13 pixels (x = units * 6 / 4, y = units * 13 / 8, rounded), a template without
// DS_SETFONT the system font's 8 x 16. An item whose class is a braced CLSID becomes an
// ActiveX host window (ax_host.h) that creates that control and hands it the item's
// initialisation data.
#pragma once

#include <span>

#include "platform/ui/window.h"

// One control of a template.
struct DialogItemTemplate {
    WORD id;
    const char16_t* className;  // a window class, or "{...}" for an ActiveX control
    const char16_t* text;       // caption; "#id" names the bitmap of an SS_BITMAP static
    DWORD style;                // WS_CHILD is added
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
};

// The message number of an initialisation-data entry that an ActiveX control loads.
inline constexpr WORD WM_OCC_LOADFROMSTREAM = 0x0376;

// One entry of the dialog's initialisation block: the data for one control.
struct DialogInitEntry {
    WORD controlId;
    WORD message;
    std::span<const BYTE> data;
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
    const char16_t* caption;
    WORD pointSize;            // with DS_SETFONT
    const char16_t* faceName;  // with DS_SETFONT
    std::span<const DialogItemTemplate> items;
    std::span<const DialogInitEntry> initData;
};

// What an item that hosts an ActiveX control receives as its creation parameter.
struct ActiveXCreationData {
    std::span<const BYTE> data;  // empty: no initialisation data (the control starts new)
};

// Creates the dialog (hidden), its font and items in template order, sends WM_SETFONT to
// each, then WM_INITDIALOG (wParam the first tab stop, lParam the init parameter). When the
// dialog procedure answers TRUE the focus goes to that control, but only if the dialog is
// going to be visible; a template with WS_VISIBLE is shown last. DS_CONTROL makes the
// dialog a control parent (WS_EX_CONTROLPARENT). Null when an item cannot be created
// (unless DS_NOFAILCREATE) or the dialog is destroyed while it is made.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam);
inline HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                      DLGPROC dialogProc, LPARAM initParam)
{
    return CreateDialogIndirectParamW(instance, dialogTemplate, parent, dialogProc, initParam);
}

// The dialog's base units and the template's pixel rectangles.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
// The base units a template's font gives (cx, cy), without a window. For callers under a
// boundary: std::bad_alloc where the font could not be made.
SIZE DialogTemplateBaseUnits(const DialogTemplate& dialogTemplate);
// The template's size in pixels (its client area); std::bad_alloc as above.
SIZE DialogTemplateSize(const DialogTemplate& dialogTemplate);

// The dialog window class's procedure: the dialog procedure first; when it answers TRUE
// the result is DWLP_MSGRESULT (WM_CTLCOLOR*, WM_INITDIALOG and a few others answer
// directly), otherwise the default handling below.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(dialog, message, wParam, lParam);
}

// The messages whose answer is the dialog procedure's own return value (the others answer
// DWLP_MSGRESULT when the procedure handled them).
constexpr bool IsDialogProcResultMessage(UINT message)
{
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG;
}

inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DM_REPOSITION = WM_USER + 2;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Tab and group order, looking into child windows with WS_EX_CONTROLPARENT.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// The dialog manager's keyboard: Tab and Shift+Tab, Enter (the focused push button, else
// the default button, else IDOK), Escape (IDCANCEL), the arrows within a group, mnemonics
// (Alt+letter, or the letter when the focus wants no characters), each as the focused
// control's WM_GETDLGCODE allows. A message for a window outside the dialog answers FALSE;
// every other message is handled here or translated and dispatched, and answers TRUE.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
inline BOOL IsDialogMessage(HWND dialog, LPMSG msg) { return IsDialogMessageW(dialog, msg); }
