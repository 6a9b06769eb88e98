// The FakeDtm as the views meet it: besides what the pages use, the DTM's own interface (its
// data-set lock, the online upload), IDtm, the function switches, the close of a view through
// the frame, the user's answers to questions, and the registry's count of open views with the
// lock it holds while one is open.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "interfaces/IDtm.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "support/fake_dtm.h"

namespace k7140::test {

class ViewFakeDtm : public FakeDtm, public DispatchImpl<IQuortex_6620_Revision_2>, public DispatchImpl<IDtm> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();
    static ComPtr<ComObject<ViewFakeDtm>> CreateView();
    IDtm* Fdt() { return static_cast<IDtm*>(this); }

    // What the test sets up.
    bool answersQuortex = true;
    LONG lockState = 0;  // GetLockState's answer
    HRESULT registerAnswer = S_OK;
    HRESULT lockCommandAnswer = S_OK;  // service command 4
    // The frame's answer to CloseUserInterface; called with the invokeId.
    std::function<VARIANT_BOOL(const std::u16string&)> closeView;
    // ShowUserMessage: the button the user presses.
    LONG answer = 6;
    // Called inside each ApplyParameterValue before it is carried out, with the id: what the
    // user does while a write waits.
    std::function<void(LONG)> duringApply;

    // What happened.
    std::map<LONG, bool> functionEnabled{{149, true}, {150, true}};
    int openViews = 0;         // views registered (flags 0) and not unregistered
    bool dataSetLocked = false;  // taken by command 4 while a view is open, given back by the last
    std::vector<std::u16string> questions;  // "caption|text|style"

    // IParameterAttributes: the name (0x4) from names, else "Name <id>"; the rest the fake's.
    HRESULT GetParameterAttribute(VARIANT id, VARIANT mask, VARIANT* value) override;
    std::map<LONG, std::u16string> names;
    std::set<LONG> unnamed;  // parameters whose name is no text

    // IUserInterfaceRegistry
    HRESULT RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags) override;
    HRESULT UnregisterUserInterface(BSTR invokeId) override;
    // IUserInterfaceServices
    HRESULT CloseUserInterface(BSTR invokeId, VARIANT_BOOL* closed) override;
    HRESULT EnableFunction(LONG functionId, BOOL enable) override;
    HRESULT ShowUserMessage(BSTR text, BSTR title, VARIANT style, LONG* button) override;
    // IParameterAccess
    HRESULT ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done) override;
    // IServiceCommand
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override;
    // IQuortex_6620_Revision_2
    HRESULT GetLockState(LONG* locked) override;
    HRESULT OnlineParamUpload() override;
    HRESULT StopOnlineParamUpload() override;
    // IDtm: nothing a view calls.
    HRESULT Environment(BSTR, IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT InitNew(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Config(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetCommunication(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetLanguage(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFunctions(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    std::vector<std::u16string> openIds_;
};

}  // namespace k7140::test
