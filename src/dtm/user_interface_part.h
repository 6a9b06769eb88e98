// The function and user-interface part of the DTM object: the function list, the
// registry of open views and pages, broadcasts and user messages.
//
// Until its behaviour is built, every operation answers E_NOTIMPL, except the
// notifications, which have nobody to reach yet and succeed.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/IUserInterfaceServices.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IDtmActiveXInformation.h"
#include "interfaces/IDtmDocumentation.h"
#include "interfaces/IDtmApplication.h"

namespace k7140 {

class UserInterfacePart : public DispatchImpl<IUserInterfaceServices>, public DispatchImpl<IUserInterfaceRegistry>, public DispatchImpl<IDtmActiveXInformation>, public DispatchImpl<IDtmDocumentation>, public DispatchImpl<IDtmApplication>, protected DtmPart {
public:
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
    HRESULT GetFunctionEntry(LONG functionId, BSTR* element) override;
    // IUserInterfaceRegistry
    HRESULT RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags) override;
    HRESULT UnregisterUserInterface(BSTR invokeId) override;
    // IDtmActiveXInformation
    HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classIdText) override;
    HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) override;
    // IDtmDocumentation
    HRESULT GetDocumentation(BSTR functionCall, BSTR* document) override;
    // IDtmApplication
    HRESULT StartApplication(BSTR invokeId, BSTR functionCall, BSTR windowTitle, VARIANT_BOOL* result) override;
    HRESULT ExitApplication(BSTR invokeId, VARIANT_BOOL* result) override;
};

}  // namespace k7140
