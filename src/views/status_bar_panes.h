// The outside status bar at the bottom of the IconView and the Parametrization view: state
// pane 1 shows the DTM's state, state pane 2 the editing lock in that state, text pane 0x10000
// a title and text pane 0x20000 the maker's name. A view without the control (not
// registered, or not answering IStatusBar) shows no panes and works all the same.
#pragma once

#include "interfaces/IStatusBar.h"
#include "platform/com/com_ptr.h"
#include "platform/ui/window_types.h"

namespace k7140 {

// The height of the status bar at the bottom of a view.
inline constexpr int kStatusBarHeight = 24;

class StatusBarPanes {
public:
    StatusBarPanes() = default;
    ~StatusBarPanes() { Destroy(); }
    StatusBarPanes(const StatusBarPanes&) = delete;
    StatusBarPanes& operator=(const StatusBarPanes&) = delete;

    // The control's host window, a visible child of parent, and the panes' first look.
    void Create(HWND parent, HINSTANCE module);
    void Destroy();
    HWND Window() const { return window_; }

    // State pane 1 from the DTM state, pane 2 from the lock in that state.
    void ShowState(LONG state, bool locked);
    void ShowLock(LONG state, bool locked);
    void ShowTitle(LPCOLESTR title);

private:
    ComPtr<IStatusBar> Bar() const;

    HWND window_ = nullptr;
};

}  // namespace k7140
