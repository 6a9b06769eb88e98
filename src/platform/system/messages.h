// Per-thread message queues and thread timers.
//
// A thread gets its queue on its first call of a message function (PeekMessage, GetMessage,
// SetTimer, MsgWaitForMultipleObjects); posting to a thread without one fails. Posted messages
// come out in the order posted; WM_QUIT from PostQuitMessage comes when no posted message is
// left, and WM_TIMER only when the queue is otherwise empty.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"
#include "platform/system/sync.h"

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR timerId, DWORD time);

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

inline constexpr DWORD QS_KEY = 0x0001;
inline constexpr DWORD QS_MOUSEMOVE = 0x0002;
inline constexpr DWORD QS_MOUSEBUTTON = 0x0004;
inline constexpr DWORD QS_POSTMESSAGE = 0x0008;
inline constexpr DWORD QS_TIMER = 0x0010;
inline constexpr DWORD QS_PAINT = 0x0020;
inline constexpr DWORD QS_SENDMESSAGE = 0x0040;
inline constexpr DWORD QS_HOTKEY = 0x0080;
inline constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
inline constexpr DWORD QS_RAWINPUT = 0x0400;
inline constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
inline constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
inline constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// Windows' bounds of a timer's time; this SetTimer runs a shorter one from 1 ms (messages.cpp).
inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// A null window posts to the calling thread, as a thread message.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Answers 0 for WM_QUIT, -1 on a bad argument, else a non-zero value; waits for a message.
BOOL GetMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);

// Waits for one of the handles or for input new since the thread last looked at its queue:
// WAIT_OBJECT_0 + count means input. With waitAll it waits for all handles and input together
// and answers WAIT_OBJECT_0. At most MAXIMUM_WAIT_OBJECTS - 1 handles.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

// With no window a new timer id is made (or the thread's timer with that id is replaced);
// each tick is a WM_TIMER that DispatchMessage hands to the TIMERPROC.
UINT_PTR SetTimer(HWND window, UINT_PTR timerId, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR timerId);

// Where the window layer plugs in: which thread owns a window, and how a message reaches the
// window's procedure. Until a window layer is installed, no window exists.
struct WindowLayerHooks {
    DWORD (*windowThread)(HWND window);  // 0 for no such window
    LRESULT (*dispatch)(const MSG& msg);
    // Sees each message that GetMessage or PeekMessage removes, on the calling thread and
    // before the caller does (keyboard state, message hooks); it may change the message.
    void (*retrieved)(MSG& msg);
    // The character message (WM_CHAR, WM_SYSCHAR) and character a key message makes, or 0.
    UINT (*character)(const MSG& keyMessage, WPARAM* character);
};
// Answers the hooks installed before.
const WindowLayerHooks* SetWindowLayerHooks(const WindowLayerHooks* hooks);
