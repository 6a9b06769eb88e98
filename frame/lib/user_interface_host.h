// The frame's hosting of a DTM's user interfaces: it opens a function's user interface as a
// frame does (the function call, the ProgID the DTM names for it, the class that ProgID
// names created with CoCreateInstance, Init with a new GUID text as invokeId) and closes it
// when the DTM asks (CloseActiveXControlRequest: PrepareToRelease, then release). While the
// module registers no class under a ProgID, the frame's stand-in opens in its place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interfaces/IDtmActiveXControl.h"
#include "lib/stand_in_user_interface.h"
#include "platform/com/com_ptr.h"

namespace frame {

struct HostedUserInterface {
    std::u16string invokeId;
    std::u16string progId;  // as the DTM named it
    CLSID clsid{};          // the class created
    bool standIn = false;   // the ProgID names no class: the frame's stand-in opened
    ComPtr<IDtmActiveXControl> control;
};

// How one opening went, for the frame's own account of it.
struct OpeningReport {
    HRESULT hr = S_OK;
    std::u16string progId;
    HRESULT classLookup = S_OK;  // CLSIDFromProgID's answer
    bool standIn = false;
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
    // CloseActiveXControlRequest: TRUE when the user interface of invokeId was closed.
    HRESULT Close(BSTR invokeId, VARIANT_BOOL* closed);
    // Closes every open user interface without asking the DTM (the frame going away).
    void CloseAll();

    const std::vector<HostedUserInterface>& Open() const { return open_; }
    // The stand-in open under invokeId, or null.
    StandInUserInterface* StandIn(const std::u16string& invokeId) const;

    // Settings of the next stand-in that opens.
    StandInSettings standInSettings;
    // The frame refuses every close the DTM asks for.
    bool refuseClose = false;

private:
    std::vector<HostedUserInterface> open_;
};

}  // namespace frame
