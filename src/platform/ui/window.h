// Headless windows: each window is an object with a class, an id, styles, a text, a state,
// a rectangle and children, owned by the thread that created it, and it receives the
// messages Windows would send it. Nothing is drawn.
//
// A null or destroyed window makes every call fail quietly: 0, FALSE or null, as the
// function's failure value is. Messages are sent only on the window's own thread (a send
// from another thread answers 0); posted messages travel through the thread's queue, and
// those still queued for a window when it is destroyed are dropped.
//
// Every window procedure is a Unicode one; the A functions convert texts through the ANSI
// code page (Windows-1252).
#pragma once

#include "platform/ui/window_messages.h"
#include "platform/ui/window_styles.h"
#include "platform/ui/window_types.h"

// Classes: names compare without regard to case; the system's classes (the controls, the
// dialog class "#32770", the ActiveX host window) exist without registration.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
ATOM RegisterClassW(const WNDCLASSW* windowClass);
inline ATOM RegisterClassEx(const WNDCLASSEXW* windowClass) { return RegisterClassExW(windowClass); }
inline ATOM RegisterClass(const WNDCLASSW* windowClass) { return RegisterClassW(windowClass); }
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass);
int GetClassNameW(HWND window, LPWSTR className, int maxCount);
int GetClassNameA(HWND window, LPSTR className, int maxCount);
inline int GetClassName(HWND window, LPWSTR className, int maxCount) { return GetClassNameW(window, className, maxCount); }

// Creation sends WM_NCCREATE, WM_CREATE (a window that answers -1 is destroyed and the call
// fails) and, for a child, WM_PARENTNOTIFY is not sent. A child's menu argument is its id.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                           int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// Destroys the window's owned popups and children first (WM_DESTROY goes to a parent before
// its children, WM_NCDESTROY after them), then frees it.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(proc, window, message, wParam, lParam);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Texts in and out of the message travel in the ANSI code page.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(window, message, wParam, lParam);
}
UINT RegisterWindowMessageW(LPCWSTR name);
UINT RegisterWindowMessageA(LPCSTR name);
inline UINT RegisterWindowMessage(LPCWSTR name) { return RegisterWindowMessageW(name); }

// Window data.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
// GWL_STYLE and GWL_EXSTYLE send WM_STYLECHANGING (which may change the new style) and
// WM_STYLECHANGED.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongPtr(HWND window, int index) { return GetWindowLongPtrW(window, index); }
inline LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) { return SetWindowLongPtrW(window, index, value); }
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
inline LONG GetWindowLong(HWND window, int index) { return GetWindowLongW(window, index); }
inline LONG SetWindowLong(HWND window, int index, LONG value) { return SetWindowLongW(window, index, value); }
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND window, LPCWSTR name);
HANDLE RemovePropW(HWND window, LPCWSTR name);

// Texts (WM_SETTEXT / WM_GETTEXT).
BOOL SetWindowTextW(HWND window, LPCWSTR text);
BOOL SetWindowTextA(HWND window, LPCSTR text);
inline BOOL SetWindowText(HWND window, LPCWSTR text) { return SetWindowTextW(window, text); }
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
int GetWindowTextA(HWND window, LPSTR text, int maxCount);
inline int GetWindowText(HWND window, LPWSTR text, int maxCount) { return GetWindowTextW(window, text, maxCount); }
int GetWindowTextLengthW(HWND window);
int GetWindowTextLengthA(HWND window);

// The tree. Children are kept in z-order, the first child on top (and first in the
// dialog's tab order).
HWND GetParent(HWND window);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND window, UINT flags);
HWND GetWindow(HWND window, UINT command);
HWND GetTopWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// Visibility and enabling. WM_SHOWWINDOW and WM_ENABLE are sent only when the state changes.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// Geometry: a child's rectangle is kept relative to its parent's client area, a top-level
// window's on the screen.
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
// The topmost visible window at a screen point, then its deepest visible and enabled child
// there (statics and group boxes let the point through to their parent).
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);

// Painting is on demand (see paint.h): these only mark a window as needing it.
BOOL RedrawWindow(HWND window, const RECT* updateRect, HRGN updateRegion, UINT flags);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL UpdateWindow(HWND window);
// Whether the window is marked; the rectangle, when given, is its client area.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

// Rectangle helpers.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
int MulDiv(int number, int numerator, int denominator);

// Screen and frame sizes of the classic look at 96 dots per inch.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
int GetSystemMetrics(int index);
