// Internal to the windowing layer: the window objects behind the handles, the class table
// and the helpers that the controls share.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace platform_ui {

struct WindowClass {
    std::u16string name;  // as registered; looked up without regard to case
    WNDPROC proc = nullptr;
    UINT style = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    bool system = false;
};

// Per-window state of a control class, kept with the window and freed with it.
struct ControlState {
    virtual ~ControlState() = default;
};

// One scroll bar: a ScrollBar control's, or a window's own horizontal or vertical one.
struct ScrollState {
    int minimum = 0;
    int maximum = 100;
    UINT page = 0;
    int position = 0;
    int trackPosition = 0;
};

struct Window {
    HWND handle = nullptr;
    DWORD thread = 0;
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;             // a child's parent
    HWND owner = nullptr;              // a top-level window's owner
    std::vector<HWND> children;        // in z-order, the top first
    std::vector<HWND> ownedPopups;     // the top-level windows it owns, oldest first
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::u16string text;
    RECT rect{};                       // relative to the parent's client area, or on the screen
    std::vector<BYTE> extra;           // the class's window bytes (a dialog's DWLP_ values)
    std::vector<std::pair<std::u16string, HANDLE>> props;
    std::unique_ptr<ControlState> control;
    bool destroying = false;
    bool needsPaint = false;
    PaintRecord painted{};
    HFONT font = nullptr;              // WM_SETFONT of the standard controls and dialogs
    ScrollState bars[2];               // the window's own horizontal and vertical scroll bars
};

// The window behind a handle, or null for a null, destroyed or foreign handle. The pointer
// stays valid while the shared pointer is held, even when the window is destroyed meanwhile.
std::shared_ptr<Window> Find(HWND window);
// As Find, but only a window of the calling thread (sending is allowed on it).
std::shared_ptr<Window> FindOwn(HWND window);

// The system classes: registered on first use of the class table.
void RegisterSystemClass(const char16_t* name, WNDPROC proc, int windowExtra = 0);

// Case-blind comparison of class names and other ASCII names.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);
std::u16string ClassNameOf(const Window& window);
bool IsClass(HWND window, std::u16string_view className);

// Client-area insets of a window with these styles (borders, caption, scroll bars).
RECT NonClientInsets(DWORD style, DWORD exStyle);
// The window's client area in screen coordinates.
RECT ClientRectOnScreen(const Window& window);
// The window's own rectangle in screen coordinates.
RECT WindowRectOnScreen(const Window& window);

// The state of a control of type T kept with the window; made on first use.
template <class T>
T* StateOf(HWND handle)
{
    const auto window = FindOwn(handle);
    if (!window)
        return nullptr;
    if (!window->control)
        window->control = std::make_unique<T>();
    return static_cast<T*>(window->control.get());
}

// What every standard control does with WM_SETFONT and WM_GETFONT, then DefWindowProc.
LRESULT ControlDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sets the focus as the dialog manager does (an edit field gets its whole text selected).
void DialogSetFocus(HWND control);

// WM_COMMAND to the window's parent with its id and the notification code.
void NotifyParent(HWND control, WORD code);
// WM_NOTIFY to the parent with a filled header (the caller's structure starts with NMHDR).
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header);
// WM_NOTIFY that carries nothing but its header (NM_CLICK, NM_SETFOCUS ...).
LRESULT NotifyParentCode(HWND control, UINT code);

// The window's own text.
std::u16string TextOf(HWND window);
// Sets the window's text without a message (creation, the controls' own changes).
void StoreText(HWND window, std::u16string text);

// Whether the window wants WM_CTLCOLOR colours of a given kind; see paint.cpp.
UINT CtlColorMessageOf(HWND window);

// Wide text of a NUL-terminated ANSI or wide pointer.
std::u16string WideOf(LPCSTR text);
std::u16string WideOf(LPCWSTR text);
// Copies text into a buffer of maxCount characters with its NUL; answers the characters copied.
template <class Char>
int CopyOut(std::basic_string_view<Char> text, Char* buffer, int maxCount)
{
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    const int count = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}
inline int CopyOut(const std::u16string& text, LPWSTR buffer, int maxCount)
{
    return CopyOut(std::u16string_view(text), buffer, maxCount);
}
inline int CopyOut(const std::string& text, LPSTR buffer, int maxCount)
{
    return CopyOut(std::string_view(text), buffer, maxCount);
}


}  // namespace platform_ui

namespace platform_ui {

// Focus, capture and activation leave a window that is being destroyed (keyboard.cpp).
void ForgetWindow(HWND window);
// Runs when the window layer starts: installs its hooks into the message queues.
void InstallWindowLayer();

}  // namespace platform_ui

namespace platform_ui {

// The top-level windows of every thread, in z-order, the top first.
std::vector<HWND> TopLevelWindows();

}  // namespace platform_ui
