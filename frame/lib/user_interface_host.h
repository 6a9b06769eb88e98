// The frame's hosting of a DTM's user interfaces: it opens a function's user interface as a
// frame does (the function call, the ProgID the DTM names for it, the class that ProgID
// names created with CoCreateInstance, Init with a new GUID text as invokeId) and closes it
// when the DTM asks (CloseActiveXControlRequest). A user interface that is an OLE control
// gets a site of its own and is shown in place in the frame window (SetClientSite, DoVerb
// OLEIVERB_SHOW) before Init. A user interface is open from its Init on, so that it can be
// closed while it starts; one whose Init fails is told to end its work (PrepareToRelease) and
// released. A close the frame agrees to answers TRUE at once; the view is told
// (PrepareToRelease), taken out of the window and released after the current message, since
// the request usually comes from inside the view's own call. While the module registers no
// class under a ProgID, the frame's stand-in opens in its place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interfaces/IDtmActiveXControl.h"
#include "lib/frame_window.h"
#include "lib/stand_in_user_interface.h"
#include "platform/com/com_ptr.h"

namespace frame {

struct HostedUserInterface {
    std::u16string invokeId;
    std::u16string progId;  // as the DTM named it
    CLSID clsid{};          // the class created
    bool standIn = false;   // the ProgID names no class: the frame's stand-in opened
    bool inPlace = false;   // an OLE control, shown in place in the frame window
    ComPtr<IDtmActiveXControl> control;
};

// How one opening went, for the frame's own account of it.
struct OpeningReport {
    HRESULT hr = S_OK;
    std::u16string progId;
    HRESULT classLookup = S_OK;  // CLSIDFromProgID's answer
    bool standIn = false;
    bool inPlace = false;
    std::u16string invokeId;
};

class UserInterfaceHost {
public:
    UserInterfaceHost() = default;
    UserInterfaceHost(const UserInterfaceHost&) = delete;
    UserInterfaceHost& operator=(const UserInterfaceHost&) = delete;
    ~UserInterfaceHost();

    // The function call a frame builds for a function of the DTM's list.
    static std::u16string FunctionCall(LONG functionId);

    // Opens the user interface of functionCall for dtm (kept open until closed).
    OpeningReport Open(IUnknown* dtm, const std::u16string& functionCall);
    // Opens the class progId names (a view the DTM names for no function, the TableView) as
    // above, Init given functionCall.
    OpeningReport OpenClass(IUnknown* dtm, const std::u16string& progId, const std::u16string& functionCall);
    // CloseActiveXControlRequest: TRUE when the frame closes the user interface of invokeId;
    // it is released after the current message.
    HRESULT Close(BSTR invokeId, VARIANT_BOOL* closed);
    // Closes every open user interface, and releases those closing, now (the frame going
    // away).
    void CloseAll();
    // User interfaces closed but not yet released.
    std::size_t Closing() const { return closing_.size(); }
    const std::vector<HostedUserInterface>& ClosingViews() const { return closing_; }
    // The frame window, made on the first use (on the thread that opens user interfaces).
    FrameWindow& Window();

    const std::vector<HostedUserInterface>& Open() const { return open_; }
    // The stand-in open under invokeId, or null.
    StandInUserInterface* StandIn(const std::u16string& invokeId) const;

    // Settings of the next stand-in that opens.
    StandInSettings standInSettings;
    // The frame refuses every close the DTM asks for.
    bool refuseClose = false;

private:
    void Release(HostedUserInterface& hosted);
    void ReleaseClosing();

    std::vector<HostedUserInterface> open_;
    std::vector<HostedUserInterface> closing_;
    std::unique_ptr<FrameWindow> window_;
};

}  // namespace frame
