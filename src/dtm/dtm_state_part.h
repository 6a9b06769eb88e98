// The FDT life cycle of the DTM object: its state (IStateControl), IDtm and the service
// commands.
//
// The state's readers, the store of a new state and the host notifications work; every
// other operation answers E_NOTIMPL until the life cycle is built.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/IDtm.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"

namespace k7140 {

class DtmStatePart : public DispatchImpl<IStateControl>,
                     public DispatchImpl<IServiceCommand>,
                     public DispatchImpl<IDtm>, protected DtmPart {
public:
    // IStateControl
    HRESULT SetState(ULONG state) override;
    HRESULT GetState(LONG* state) override;
    HRESULT NotifyAllVariant(VARIANT code, VARIANT data) override;
    HRESULT GetLanguage(LONG* lcid) override;
    HRESULT GetSystemTag(BSTR* tag) override;
    HRESULT NotifyAll(ULONG code, VARIANT data) override;
    HRESULT LoadResourceText(LPCSTR textOrId, BSTR* text) override;
    HRESULT PublishState() override;
    HRESULT InitializeChannels() override;
    HRESULT ReleaseAllChannels() override;
    HRESULT OnChannelsInitialized() override;
    HRESULT OnChannelsReleased() override;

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
