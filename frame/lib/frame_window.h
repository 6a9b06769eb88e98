// The frame's window and the user interfaces shown in place in it. Each user interface (an
// ActiveX composite control: a view) gets a container site of its own (client site,
// in-place site, control site, ambient properties); DoVerb OLEIVERB_SHOW puts it in the
// frame window and makes it the frame's active object, so that the frame's message loop
// offers it the keys first. Work the frame must not do inside a user interface's own call
// (its release after a close it asked for) runs after the current message (Later).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/ui/window_types.h"

namespace frame {

class FrameWindow {
public:
    FrameWindow();
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    HWND Window() const { return window_; }

    // Gives control a site of its own and shows it in place, filling the frame's client area.
    HRESULT Show(IUnknown* control);
    // Takes control out of the frame: Close(OLECLOSE_NOSAVE), SetClientSite(null), its site
    // dropped. The caller still holds its reference.
    void Remove(IUnknown* control);
    std::size_t ShownCount() const { return shown_.size(); }
    // Runs work after the current message, from the frame's message loop.
    void Later(std::function<void()> work);

private:
    struct Shown;
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    ComPtr<IUnknown> frame_;  // the IOleInPlaceFrame the sites hand out
    std::vector<std::unique_ptr<Shown>> shown_;
    std::vector<std::function<void()>> later_;
};

}  // namespace frame
