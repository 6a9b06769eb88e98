// Painting on demand. Nothing is drawn; Paint walks the visible windows below a window and
// asks each control's parent for its colours with the WM_CTLCOLOR message Windows sends for
// that kind of control, as painting would, and keeps what it answered:
//
//   Static, check box, radio button, group box,
//   read-only or disabled Edit, disabled ComboBox    WM_CTLCOLORSTATIC
//   writable Edit, enabled ComboBox                  WM_CTLCOLOREDIT
//   push button                                      WM_CTLCOLORBTN
//   ListBox                                          WM_CTLCOLORLISTBOX
//   ScrollBar                                        WM_CTLCOLORSCROLLBAR
//   dialog (sent to the dialog itself)               WM_CTLCOLORDLG
//   progress bar, tab, list and tree view            none
//
// The edit field inside a combo box asks the combo box, which passes the message on to its
// own parent. A painted window is no longer marked for painting (GetUpdateRect).
#pragma once

#include "platform/ui/window_types.h"

struct PaintRecord {
    BOOL painted;          // Paint reached the window
    UINT message;          // the WM_CTLCOLOR message sent, 0 for none
    HBRUSH brush;          // the answer
    COLORREF brushColor;   // the brush's colour when it was answered (CLR_INVALID without one)
    COLORREF textColor;    // the device context's colours after the message
    COLORREF backColor;
};

// Paints window and every visible window below it; FALSE for a null or foreign window.
BOOL Paint(HWND window);
// What the last Paint recorded for the window; FALSE when it was never painted.
BOOL GetPaintRecord(HWND window, PaintRecord* record);
