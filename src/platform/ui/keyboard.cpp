#include "platform/ui/keyboard.h"

#include <algorithm>
#include <utility>
#include <array>
#include <mutex>
#include <vector>

#include "platform/system/threads.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

struct Hook {
    HHOOK handle;
    int id;
    HOOKPROC proc;
};

// The input state of a thread.
struct ThreadInput {
    HWND focus = nullptr;
    bool focusAnnounced = true;  // the focus window has had its WM_SETFOCUS
    HWND active = nullptr;
    HWND capture = nullptr;
    std::array<BYTE, 256> keys{};
    std::vector<Hook> hooks;  // the newest first
};

thread_local ThreadInput t_input;

std::uintptr_t NextHookId()
{
    static std::mutex lock;
    static std::uintptr_t next = 0x30000;
    std::lock_guard guard(lock);
    next += 4;
    return next;
}


void UpdateKeyState(const MSG& msg)
{
    auto& keys = t_input.keys;
    auto press = [&](std::size_t key, bool down) {
        if (down) {
            if ((keys[key] & 0x80) == 0)
                keys[key] ^= 0x01;
            keys[key] |= 0x80;
        } else {
            keys[key] &= static_cast<BYTE>(~0x80);
        }
    };
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        const std::size_t key = msg.wParam & 0xFF;
        press(key, down);
        if (key == VK_LSHIFT || key == VK_RSHIFT)
            press(VK_SHIFT, down);
        if (key == VK_LCONTROL || key == VK_RCONTROL)
            press(VK_CONTROL, down);
        if (key == VK_LMENU || key == VK_RMENU)
            press(VK_MENU, down);
        break;
    }
    case WM_LBUTTONDOWN: press(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: press(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: press(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: press(VK_RBUTTON, false); break;
    default: break;
    }
}

// The system's part of taking a mouse message: the window may activate and set its cursor.
void PrepareMouseMessage(MSG& msg)
{
    if (msg.hwnd == nullptr || !IsWindow(msg.hwnd) || msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST)
        return;
    const bool buttonDown = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN;
    if (buttonDown) {
        HWND top = GetAncestor(msg.hwnd, GA_ROOT);
        const LRESULT activate = SendMessageW(msg.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                              MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(msg.message)));
        if (activate == MA_ACTIVATEANDEAT || activate == MA_NOACTIVATEANDEAT) {
            msg.message = WM_NULL;
            return;
        }
        if (activate != MA_NOACTIVATE)
            t_input.active = top;
    }
    if (IsWindow(msg.hwnd))
        SendMessageW(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd),
                     MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(msg.message)));
}

LRESULT CallHookFrom(std::size_t index, int code, WPARAM wParam, LPARAM lParam)
{
    const auto& hooks = t_input.hooks;
    for (; index < hooks.size(); ++index)
        if (hooks[index].id == WH_GETMESSAGE) {
            const HOOKPROC proc = hooks[index].proc;
            return proc(code, wParam, lParam);
        }
    return 0;
}

// The window layer's part in the message queues.
DWORD WindowThread(HWND window)
{
    const auto found = Find(window);
    return found ? found->thread : 0;
}

LRESULT Dispatch(const MSG& msg) { return SendMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam); }

void Retrieved(MSG& msg)
{
    UpdateKeyState(msg);
    PrepareMouseMessage(msg);
    if (!t_input.hooks.empty())
        CallHookFrom(0, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
}

// The US keyboard layout.
WPARAM CharacterOf(UINT key, bool shift, bool capsLock)
{
    if (key >= 'A' && key <= 'Z')
        return shift != capsLock ? key : key - 'A' + 'a';
    if (key >= '0' && key <= '9')
        return shift ? static_cast<WPARAM>(u")!@#$%^&*("[key - '0']) : key;
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return key - VK_NUMPAD0 + '0';
    struct Pair {
        UINT key;
        char16_t plain;
        char16_t shifted;
    };
    static constexpr Pair kKeys[] = {
        {VK_SPACE, u' ', u' '},      {VK_RETURN, u'\r', u'\r'},   {VK_TAB, u'\t', u'\t'},
        {VK_BACK, 0x08, 0x08},       {VK_ESCAPE, 0x1B, 0x1B},     {VK_MULTIPLY, u'*', u'*'},
        {VK_ADD, u'+', u'+'},        {VK_SUBTRACT, u'-', u'-'},   {VK_DECIMAL, u'.', u'.'},
        {VK_DIVIDE, u'/', u'/'},     {VK_OEM_1, u';', u':'},      {VK_OEM_PLUS, u'=', u'+'},
        {VK_OEM_COMMA, u',', u'<'},  {VK_OEM_MINUS, u'-', u'_'},  {VK_OEM_PERIOD, u'.', u'>'},
        {VK_OEM_2, u'/', u'?'},      {VK_OEM_3, u'`', u'~'},      {VK_OEM_4, u'[', u'{'},
        {VK_OEM_5, u'\\', u'|'},     {VK_OEM_6, u']', u'}'},      {VK_OEM_7, u'\'', u'"'},
    };
    for (const Pair& pair : kKeys)
        if (pair.key == key)
            return shift ? pair.shifted : pair.plain;
    return 0;
}

UINT Character(const MSG& msg, WPARAM* character)
{
    const auto& keys = t_input.keys;
    const bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    const bool control = (keys[VK_CONTROL] & 0x80) != 0;
    const bool capsLock = (keys[VK_CAPITAL] & 0x01) != 0;
    const UINT key = static_cast<UINT>(msg.wParam & 0xFF);
    WPARAM c = CharacterOf(key, shift, capsLock);
    if (c == 0)
        return 0;
    if (control && msg.message == WM_KEYDOWN) {
        // Control with a letter gives the control characters 1 to 26; with Enter, a line feed.
        if (key >= 'A' && key <= 'Z')
            c = key - 'A' + 1;
        else if (key == VK_RETURN)
            c = 0x0A;
        else if (key != VK_BACK && key != VK_ESCAPE && key != VK_TAB)
            return 0;
    }
    *character = c;
    return msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
}

constexpr WindowLayerHooks kLayer{&WindowThread, &Dispatch, &Retrieved, &Character};

}  // namespace

void InstallWindowLayer()
{
    static std::once_flag once;
    std::call_once(once, [] { SetWindowLayerHooks(&kLayer); });
}

void ForgetWindow(HWND window)
{
    auto& input = t_input;
    if (input.focus != nullptr && (input.focus == window || IsChild(window, input.focus))) {
        HWND focus = input.focus;
        input.focus = nullptr;
        if (input.focusAnnounced)
            SendMessageW(focus, WM_KILLFOCUS, 0, 0);
        input.focusAnnounced = true;
    }
    if (input.capture == window)
        input.capture = nullptr;
    if (input.active == window)
        input.active = nullptr;
}

BYTE AsyncKeyState(int key);

}  // namespace platform_ui

namespace {
const bool g_installed = (platform_ui::InstallWindowLayer(), true);
}

using namespace platform_ui;

HWND SetFocus(HWND window)
{
    auto& input = t_input;
    if (window != nullptr && !FindOwn(window))
        return nullptr;
    HWND old = input.focus;
    if (window == old)
        return old;
    const bool oldAnnounced = input.focusAnnounced;
    input.focus = window;
    input.focusAnnounced = false;
    if (window != nullptr)
        input.active = GetAncestor(window, GA_ROOT);
    if (old != nullptr && oldAnnounced && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // A window that took the focus back meanwhile keeps it; the new one is told nothing.
    if (input.focus == window && !input.focusAnnounced) {
        input.focusAnnounced = true;
        if (window != nullptr && IsWindow(window))
            SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() { return t_input.focus; }

HWND GetActiveWindow() { return IsWindow(t_input.active) ? t_input.active : nullptr; }

HWND SetActiveWindow(HWND window)
{
    if (window != nullptr && !FindOwn(window))
        return nullptr;
    return std::exchange(t_input.active, window);
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND window)
{
    if (window != nullptr && !FindOwn(window))
        return nullptr;
    HWND old = std::exchange(t_input.capture, window);
    if (old != nullptr && old != window && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = std::exchange(t_input.capture, nullptr);
    if (old != nullptr && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return IsWindow(t_input.capture) ? t_input.capture : nullptr; }

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    const BYTE state = t_input.keys[static_cast<std::size_t>(virtualKey)];
    return static_cast<SHORT>(((state & 0x80) != 0 ? 0x8000 : 0) | (state & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    return (AsyncKeyState(virtualKey) & 0x80) != 0 ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* state)
{
    if (state == nullptr)
        return FALSE;
    std::copy(t_input.keys.begin(), t_input.keys.end(), state);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* state)
{
    if (state == nullptr)
        return FALSE;
    std::copy_n(state, t_input.keys.size(), t_input.keys.begin());
    return TRUE;
}

HHOOK SetWindowsHookExW(int hookId, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (hookId != WH_GETMESSAGE || proc == nullptr || (threadId != 0 && threadId != GetCurrentThreadId()))
        return nullptr;
    InstallWindowLayer();
    const HHOOK handle = reinterpret_cast<HHOOK>(NextHookId());
    t_input.hooks.insert(t_input.hooks.begin(), Hook{handle, hookId, proc});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = t_input.hooks;
    const auto before = hooks.size();
    std::erase_if(hooks, [&](const Hook& entry) { return entry.handle == hook; });
    return hooks.size() != before ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    const auto& hooks = t_input.hooks;
    const auto at = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& entry) { return entry.handle == hook; });
    if (at == hooks.end())
        return 0;
    return CallHookFrom(static_cast<std::size_t>(at - hooks.begin()) + 1, code, wParam, lParam);
}
