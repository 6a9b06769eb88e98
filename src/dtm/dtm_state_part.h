// The FDT life cycle of the DTM object: IDtm and the service commands.
//
// Until its behaviour is built, every operation answers E_NOTIMPL.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IDtm.h"

namespace k7140 {

class DtmStatePart : public DispatchImpl<IServiceCommand>, public DispatchImpl<IDtm>, protected DtmPart {
public:
    // IServiceCommand
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override;
    // IDtm
    HRESULT Environment(BSTR systemTag, IUnknown* container, VARIANT_BOOL* result) override;
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) override;
    HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) override;
    HRESULT SetCommunication(IUnknown* communication, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override;
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override;
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override;
    HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) override;
    HRESULT GetFunctions(BSTR operationState, BSTR* functions) override;
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override;
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override;
};

}  // namespace k7140
