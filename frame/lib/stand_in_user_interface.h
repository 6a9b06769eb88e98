// The frame's stand-in for a DTM's user interface, for as long as the module has no view of
// its own: it acts towards the DTM as a view does (Init registers it and switches its
// function off, PrepareToRelease unregisters it and switches the function on, Close asks the
// DTM to close it) and records everything the DTM tells it. Settings make it a view that
// lacks IPageFramework or IPageCommands, fails HostNotify, or unregisters while it is told.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/IDtmActiveXControl.h"
#include "interfaces/IPageCommands.h"
#include "interfaces/IPageFramework.h"
#include "platform/com/com_object.h"

namespace frame {

// The class id under which the frame creates its stand-in.
inline constexpr CLSID CLSID_StandInUserInterface = MakeGuid("{6E0C5B2A-93D4-4F1E-A8B7-2C41D9E05F13}");

struct StandInSettings {
    bool answersPageFramework = true;
    bool answersPageCommands = true;
    HRESULT setDtmStateAnswer = S_OK;
    // HostNotify of this code answers notificationFailure (0: every code succeeds).
    ULONG failedNotification = 0;
    HRESULT notificationFailure = E_FAIL;
    // Unregisters from the DTM inside the HostNotify of this code (0: never).
    ULONG unregistersOnNotification = 0;
    // Called inside each HostNotify with its code: what the user does while the DTM tells the
    // user interface, such as opening or closing a view.
    std::function<void(ULONG code)> duringNotification;
    // Init registers it with these flags: 0 a function's view, 1 a page inside a view.
    LONG registrationFlags = 0;
    // Its answer to host command 32, the rows it reads cyclically: (record id, period in ms)
    // pairs; none answers VT_EMPTY. A malformed list answers a number instead.
    std::vector<std::pair<ULONG, ULONG>> cyclicReads;
    bool malformedCyclicReads = false;
};

// One call of the DTM on the stand-in, in arrival order.
struct HeardCall {
    std::string method;   // "SetFrame", "ExecuteCommand", "SetDtmState", "HostNotify", "HostMessage"
    ULONG code = 0;       // the command, state or notification code
    std::u16string text;  // the data (notification, message) as text
};

class StandInUserInterface : public ComObjectRoot,
                             public DispatchImpl<IDtmActiveXControl>,
                             public DispatchImpl<IPageCommands>,
                             public DispatchImpl<IPageFramework> {
public:
    explicit StandInUserInterface(StandInSettings settings);

    static std::span<const InterfaceMapEntry> InterfaceMap();
    // A new stand-in with these settings, as IUnknown.
    static HRESULT Create(const StandInSettings& settings, IUnknown** created);

    // IDtmActiveXControl
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    // IPageCommands
    HRESULT ExecuteCommand(VARIANT command, VARIANT* result) override;
    HRESULT ReservedCommand(VARIANT command, VARIANT data) override;
    HRESULT SetFrame(IUnknown* frame) override;
    // IPageFramework
    HRESULT SetDtmState(LONG state) override;
    HRESULT OnFrameworkMessage(BSTR text) override;
    HRESULT HostMessage(VARIANT code, BSTR text, VARIANT data) override;
    HRESULT HostNotify(VARIANT code, VARIANT data) override;
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;
    HRESULT DetachDtm(VARIANT_BOOL* detached) override;
    HRESULT OnHostMessage(ULONG code, BSTR text, VARIANT data) override;
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;

    // The view's Close button: asks the DTM to close it; *closed is the DTM's answer.
    HRESULT Close(VARIANT_BOOL* closed);
    // A page shown or reading other rows: service command 3 with its invokeId, after which the
    // DTM asks it for its cyclic reads again.
    HRESULT ReadCyclically(std::vector<std::pair<ULONG, ULONG>> reads);

    const std::vector<HeardCall>& Heard() const { return heard_; }
    const std::u16string& InvokeId() const { return invokeId_; }
    LONG FunctionId() const { return functionId_; }
    bool Registered() const { return dtm_ != nullptr; }

private:
    // A reference to this object, as its identity.
    ComPtr<IUnknown> Self() { return ComPtr<IUnknown>(static_cast<IDtmActiveXControl*>(this)); }
    HRESULT Unregister();
    HRESULT CyclicReadList(VARIANT* result) const;
    void Hear(std::string method, ULONG code, std::u16string text = {});

    StandInSettings settings_;
    std::u16string invokeId_;
    std::u16string functionCall_;
    LONG functionId_ = 0;
    ComPtr<IDtm> dtm_;  // from Init to PrepareToRelease
    ComPtr<IUnknown> frame_;
    std::vector<HeardCall> heard_;
};

// The function id a function-call document names; 0 when it names none.
LONG FunctionIdOfCall(const std::u16string& functionCall);

}  // namespace frame
