// The frame's window and the DTM user interfaces it hosts in it. Each user interface (an
// ActiveX composite control: a view) gets a container site of its own (client site,
// in-place site, control site, ambient properties); it is shown in place in the frame
// window (DoVerb OLEIVERB_SHOW), which makes it the frame's active object, so that the
// frame's message loop offers it the keys first. A close takes effect after the current
// message: PrepareToRelease, then the view is closed and released.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interfaces/IDtm.h"
#include "platform/com/com_ptr.h"
#include "platform/ui/window_types.h"

namespace frame {

class UserInterfaceHost {
public:
    UserInterfaceHost();
    ~UserInterfaceHost();
    UserInterfaceHost(const UserInterfaceHost&) = delete;
    UserInterfaceHost& operator=(const UserInterfaceHost&) = delete;

    HWND Window() const { return window_; }

    // Creates the class, gives it its site, shows it in place in the frame window and
    // starts it with IDtmActiveXControl::Init; opened is Init's result. A user interface
    // whose Init fails is released again.
    HRESULT Open(REFCLSID clsid, const std::u16string& invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* opened);
    // Closes the user interface of the invokeId after the current message; false when the
    // frame hosts none under it.
    bool RequestClose(const std::u16string& invokeId);
    // Closes every user interface now.
    void CloseAll();

    std::size_t OpenCount() const;
    IUnknown* UserInterface(const std::u16string& invokeId) const;
    // What the frame did, one line per step ("PrepareToRelease -> TRUE", "released").
    const std::vector<std::string>& Steps() const { return steps_; }

    struct Hosted;

private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void FinishClose(UINT serial);
    void Close(Hosted& hosted);

    HWND window_ = nullptr;
    ComPtr<IUnknown> frame_;  // the IOleInPlaceFrame the sites hand out
    std::vector<std::unique_ptr<Hosted>> hosted_;
    UINT nextSerial_ = 1;
    std::vector<std::string> steps_;
};

// A new invokeId: a GUID's 36 upper-case characters without braces.
std::u16string NewInvokeId();

}  // namespace frame
