// The function and user-interface part of the DTM object: the function list, the registry
// of open views and pages, what they are told (state, notifications, messages), the user's
// answers to the DTM's questions, and the documentation of a function.
//
// Every operation runs on the frame's thread. A user interface may register or unregister
// while it is being called, so no reference into the list is held across such a call.
#pragma once

#include <map>
#include <span>
#include <vector>

#include "dtm/dtm_part.h"
#include "dtm/function_table.h"
#include "interfaces/IDtmActiveXInformation.h"
#include "interfaces/IDtmApplication.h"
#include "interfaces/IDtmDocumentation.h"
#include "interfaces/IPageFramework.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140 {

// Registration flag: the user interface is a page inside a view, not a function's view.
inline constexpr LONG kPageRegistration = 0x1;

// One registered user interface.
struct RegisteredUserInterface {
    ScopedBstr invokeId;  // the view's invokeId, or the page's instance GUID text
    ScopedBstr functionCall;
    LONG functionId = 0;
    ComPtr<IUnknown> userInterface;
    ComPtr<IPageFramework> framework;  // empty when it does not answer IPageFramework
    LONG flags = 0;
    bool counted = false;  // holds one of the open-function count
    ULONG serial = 0;      // tells this registration from a later one under the same id
};

class UserInterfacePart : public DispatchImpl<IUserInterfaceServices>,
                          public DispatchImpl<IUserInterfaceRegistry>,
                          public DispatchImpl<IDtmActiveXInformation>,
                          public DispatchImpl<IDtmDocumentation>,
                          public DispatchImpl<IDtmApplication>,
                          protected DtmPart {
public:
    UserInterfacePart();

    // IUserInterfaceServices
    HRESULT GetFunctionEntries(BSTR* elements) override;
    HRESULT RegisterUserInterfaceRequest(BSTR invokeId, IUnknown* userInterface) override;
    HRESULT SetDtmState(LONG state) override;
    HRESULT BroadcastMessage(VARIANT code, BSTR text, VARIANT data) override;
    HRESULT BroadcastNotification(VARIANT code, VARIANT data) override;
    HRESULT CloseUserInterface(BSTR invokeId, VARIANT_BOOL* closed) override;
    HRESULT OpenUserInterface(LONG functionId, VARIANT_BOOL* result) override;
    HRESULT EnableFunction(LONG functionId, BOOL enable) override;
    HRESULT ShowUserMessage(BSTR text, BSTR title, VARIANT style, LONG* button) override;
    HRESULT BroadcastMessageCode(ULONG code, BSTR text, VARIANT data) override;
    HRESULT BroadcastNotificationCode(ULONG code, VARIANT data) override;
    HRESULT ShowUserMessageStyle(BSTR text, BSTR title, ULONG style, LONG* button) override;
    HRESULT GetFunctionText(LPCSTR key, LONG functionId, LPCSTR field, BSTR* text) override;
    // Counted by function, apart from the open-function count of the lock. E_FAIL for a
    // function the table does not hold; S_FALSE for a count down that finds no view.
    HRESULT CountFunctionViews(LONG functionId, LONG change, ULONG* views) override;
    // IUserInterfaceRegistry
    HRESULT RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags) override;
    HRESULT UnregisterUserInterface(BSTR invokeId) override;
    HRESULT CloseAllUserInterfaces(VARIANT_BOOL* allClosed) override;
    LONG FindRegisteredUserInterface(BSTR invokeId) override;
    HRESULT GetRegisteredUserInterface(LONG index, BSTR* invokeId, BSTR* functionCall, LONG* functionId,
                                       IUnknown** userInterface, LONG* flags) override;
    // IDtmActiveXInformation
    HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classIdText) override;
    HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) override;
    // IDtmDocumentation
    HRESULT GetDocumentation(BSTR functionCall, BSTR* document) override;
    // IDtmApplication (not answered by QueryInterface)
    HRESULT StartApplication(BSTR invokeId, BSTR functionCall, BSTR windowTitle, VARIANT_BOOL* result) override;
    HRESULT ExitApplication(BSTR invokeId, VARIANT_BOOL* result) override;

    // The documentation document of a printable function (the empty text for another).
    HRESULT BuildDocumentationDocument(LONG functionId, BSTR* document);

    // For tests: the open-function count and the function table copy.
    LONG OpenFunctionCount() const { return openFunctionCount_; }
    std::span<const FunctionEntry> FunctionTable() const { return functionTable_; }

protected:
    // IDtm::InvokeFunctionRequest: the entry's audit event, then its handler, whose answer
    // goes to *handlerResult. E_FAIL when the function has no entry or no handler.
    HRESULT RunFunctionHandler(LONG functionId, HRESULT* handlerResult);
    // The list element of one listed entry, with its translated texts.
    HRESULT FunctionEntryElement(const FunctionEntry& entry, BSTR* element);
    // The state last given to SetDtmState (1 once the DTM is built).
    LONG DtmStateCopy() const { return dtmState_; }
    // This object's function table, for a device class that gives an entry its handler.
    std::span<FunctionEntry> Functions() { return functionTable_; }

private:
    // The removal of a counted view: lowers the count and, with the last one, gives the
    // frame its lock of the data set back. S_FALSE while the data set stays locked.
    HRESULT UnlockDataSetAfterFunction();
    // The function id of a function-call document read with the DTM's XML handler.
    HRESULT ReadFunctionId(BSTR functionCall, const OLECHAR* query, VARTYPE type, LONG* functionId);
    // Runs call on every registered user interface that answers IPageFramework, from a
    // snapshot taken at the start; one that unregistered meanwhile is skipped.
    template <class Call>
    HRESULT TellUserInterfaces(Call call);
    bool CountsForDataSetLock(LONG functionId);
    void CountOpenView(ULONG serial);
    HRESULT NotifyOne(IPageFramework* framework, ULONG code, const VARIANT& data);

    std::vector<FunctionEntry> functionTable_;
    std::vector<RegisteredUserInterface> userInterfaces_;
    LONG dtmState_ = 0;
    LONG openFunctionCount_ = 0;
    // The views that keep each function switched off while they are open.
    std::map<LONG, ULONG> functionViews_;
    ULONG nextSerial_ = 1;
};

}  // namespace k7140
