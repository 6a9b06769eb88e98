// A parent window that records what its controls tell it, and the messages of any window a
// test watches, in the order they arrive; plus the user's input as a test gives it.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace k7140::test {

struct WindowEvent {
    HWND window;   // the window that received the message
    UINT message;
    int id;        // WM_COMMAND / WM_NOTIFY: the control id
    UINT code;     // WM_COMMAND / WM_NOTIFY: the notification code; WM_*SCROLL: the scroll code
    HWND control;  // WM_COMMAND / WM_NOTIFY / WM_CTLCOLOR* / WM_*SCROLL: the control
    int item;      // list view notifications: the item
    UINT oldState;
    UINT newState;
    LPARAM treeItem;  // tree view selection notifications: the new item
};

class UiRecorder {
public:
    // A visible top-level window of 400 x 300 pixels at (100, 100).
    UiRecorder();
    ~UiRecorder();
    UiRecorder(const UiRecorder&) = delete;
    UiRecorder& operator=(const UiRecorder&) = delete;

    HWND Parent() const { return parent_; }
    // Records every message of the window too, before its own procedure sees it.
    void Watch(HWND window);
    std::vector<WindowEvent> Events(std::initializer_list<UINT> messages = {}) const;
    void Clear() { events_.clear(); }
    // What the parent answers to a WM_NOTIFY with this code (0 by default).
    void AnswerNotify(UINT code, LRESULT answer) { notifyAnswers_[code] = answer; }

private:
    static LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND parent_ = nullptr;
    std::vector<WindowEvent> events_;
    std::map<UINT, LRESULT> notifyAnswers_;
    std::map<HWND, WNDPROC> watched_;
};

// Carries out what is in the calling thread's queue now (input becomes messages).
void DispatchPending();
// A key pressed and released, with modifiers held around it; dispatched at once.
void PressKey(BYTE key, std::initializer_list<BYTE> held = {});
// Typed characters (letters, digits, blanks, '.', '-'); dispatched at once.
void TypeText(const std::string& text);
// A left click at a point of a window's client area (its centre by default); dispatched.
void ClickAt(HWND window, POINT client);
void Click(HWND window);

}  // namespace k7140::test
