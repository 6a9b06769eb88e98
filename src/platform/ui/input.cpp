#include <algorithm>
#include <utility>
#include <array>

#include "platform/system/messages.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

// What the keyboard and mouse hold down right now, as input arrives (not as messages are read).
thread_local std::array<BYTE, 256> t_async{};
thread_local POINT t_cursor{0, 0};

bool Down(int key) { return (t_async[static_cast<std::size_t>(key)] & 0x80) != 0; }

// The window that key input goes to: the focus window, else the active window.
HWND KeyTarget()
{
    HWND focus = GetFocus();
    return focus != nullptr ? focus : GetActiveWindow();
}

// False where the message could not be posted; the key is then as it was.
bool PostKey(WORD key, WORD scan, bool up)
{
    const bool wasDown = Down(key);
    const BYTE before = t_async[key];
    t_async[key] = static_cast<BYTE>(up ? 0 : 0x80);
    const bool alt = Down(VK_MENU);
    const bool control = Down(VK_CONTROL);
    // Alt (without Control), F10 and the Alt key itself make system key messages.
    const bool system = key == VK_F10 || key == VK_MENU || (alt && !control) || (up && key == VK_MENU);
    UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    DWORD flags = 1u | (static_cast<DWORD>(scan & 0xFF) << 16);
    if (alt && !control)
        flags |= 1u << 29;
    if (up)
        flags |= (1u << 30) | (1u << 31);
    else if (wasDown)
        flags |= 1u << 30;
    HWND target = KeyTarget();
    if (target == nullptr)
        return true;
    if (PostMessageW(target, message, key, static_cast<LPARAM>(flags)) == FALSE &&
        GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) {
        t_async[key] = before;
        return false;
    }
    return true;
}

WPARAM MouseKeys()
{
    WPARAM keys = 0;
    if (Down(VK_LBUTTON))
        keys |= MK_LBUTTON;
    if (Down(VK_RBUTTON))
        keys |= MK_RBUTTON;
    if (Down(VK_SHIFT))
        keys |= MK_SHIFT;
    if (Down(VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

// False where the message could not be posted for want of memory.
bool PostMouse(UINT message)
{
    HWND target = GetCapture();
    if (target == nullptr)
        target = WindowFromPoint(t_cursor);
    if (target == nullptr)
        return true;
    POINT client = t_cursor;
    ScreenToClient(target, &client);
    return PostMessageW(target, message, MouseKeys(),
                        MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(client.x)),
                                   static_cast<WORD>(static_cast<SHORT>(client.y)))) != FALSE ||
           GetLastError() != static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
}

// False where a message of the input could not be posted: the messages before it were.
bool Mouse(const MOUSEINPUT& input)
{
    if ((input.dwFlags & MOUSEEVENTF_MOVE) != 0) {
        if ((input.dwFlags & MOUSEEVENTF_ABSOLUTE) != 0) {
            t_cursor.x = static_cast<LONG>((static_cast<long long>(input.dx) * GetSystemMetrics(SM_CXSCREEN)) / 65536);
            t_cursor.y = static_cast<LONG>((static_cast<long long>(input.dy) * GetSystemMetrics(SM_CYSCREEN)) / 65536);
        } else {
            t_cursor.x += input.dx;
            t_cursor.y += input.dy;
        }
        if (!PostMouse(WM_MOUSEMOVE))
            return false;
    }
    struct Button {
        DWORD flag;
        int key;
        bool down;
        UINT message;
    };
    static constexpr Button kButtons[] = {
        {MOUSEEVENTF_LEFTDOWN, VK_LBUTTON, true, WM_LBUTTONDOWN},
        {MOUSEEVENTF_LEFTUP, VK_LBUTTON, false, WM_LBUTTONUP},
        {MOUSEEVENTF_RIGHTDOWN, VK_RBUTTON, true, WM_RBUTTONDOWN},
        {MOUSEEVENTF_RIGHTUP, VK_RBUTTON, false, WM_RBUTTONUP},
    };
    for (const Button& button : kButtons)
        if ((input.dwFlags & button.flag) != 0) {
            BYTE& state = t_async[static_cast<std::size_t>(button.key)];
            const BYTE before = state;
            state = button.down ? 0x80 : 0;
            if (!PostMouse(button.message)) {
                state = before;
                return false;
            }
        }
    return true;
}

}  // namespace

BYTE AsyncKeyState(int key) { return key >= 0 && key < 256 ? t_async[static_cast<std::size_t>(key)] : 0; }

}  // namespace platform_ui

using namespace platform_ui;

UINT SendInput(UINT count, const INPUT* inputs, int size)
{
    if (inputs == nullptr || size != static_cast<int>(sizeof(INPUT)))
        return 0;
    // The events put into the input stream, up to the first that could not be (last error
    // ERROR_NOT_ENOUGH_MEMORY where a message could not be posted).
    for (UINT i = 0; i < count; ++i) {
        bool posted = false;
        if (inputs[i].type == INPUT_KEYBOARD)
            posted = PostKey(inputs[i].ki.wVk & 0xFF, inputs[i].ki.wScan, (inputs[i].ki.dwFlags & KEYEVENTF_KEYUP) != 0);
        else if (inputs[i].type == INPUT_MOUSE)
            posted = Mouse(inputs[i].mi);
        if (!posted)
            return i;
    }
    return count;
}

void keybd_event(BYTE virtualKey, BYTE scan, DWORD flags, ULONG_PTR)
{
    PostKey(virtualKey, scan, (flags & KEYEVENTF_KEYUP) != 0);
}

void KeyStroke(BYTE key, std::initializer_list<BYTE> held)
{
    for (BYTE modifier : held)
        keybd_event(modifier, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    for (auto it = std::rbegin(held); it != std::rend(held); ++it)
        keybd_event(*it, 0, KEYEVENTF_KEYUP, 0);
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR)
{
    Mouse(MOUSEINPUT{static_cast<LONG>(dx), static_cast<LONG>(dy), data, flags, 0, 0});
}

BOOL SetCursorPos(int x, int y)
{
    t_cursor = POINT{x, y};
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (point == nullptr)
        return FALSE;
    *point = t_cursor;
    return TRUE;
}
