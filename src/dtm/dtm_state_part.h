// The FDT life cycle of the DTM object: IDtm, the DTM's own state control and the service
// commands.
//
// The life cycle and the state control are built (state_machine.cpp, state_control.cpp);
// the service commands answer E_NOTIMPL until their behaviour is built.
#pragma once

#include <string>

#include "dtm/dtm_part.h"
#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"

namespace k7140 {

// The DTM's FDT states (0 under construction ... 12 online).
enum DtmState : LONG {
    kStateConstructing = 0,
    kStateCreated = 1,
    kStatePreparedToDelete = 2,
    kStateReleased = 3,
    kStateNewDataSet = 4,
    kStateLoaded = 5,
    kStateEnvironmentSet = 6,
    kStateDataComplete = 7,
    kStateConfigured = 8,
    kStateCommunicationSet = 9,
    kStateGoingOnline = 10,
    kStateGoingOffline = 11,
    kStateOnline = 12,
};

class DtmStatePart : public DispatchImpl<IStateControl>,
                     public DispatchImpl<IServiceCommand>,
                     public DispatchImpl<IDtm>,
                     protected DtmPart {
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

protected:
    // The documents the frame hands over, read with the DTM's XML handler
    // (state_documents.cpp); a document that does not load fails the step.
    virtual HRESULT InitializeSchemaCache();
    virtual HRESULT SelectDeviceTypeHeader(BSTR deviceType, std::u16string* header);
    virtual HRESULT SelectUserLevel(BSTR userInformation, std::u16string* level);
    virtual HRESULT SelectOperationPhase(BSTR operationState, LONG* phase);
    virtual HRESULT SelectFunctionId(BSTR functionCall, LONG* functionId);

    // Steps the life cycle hands to the function list, the user-interface registry, the
    // relations, the device rules and the data set. Until a part or the device class supplies
    // one, it answers E_NOTIMPL and the life cycle goes on as the failure handling of its step
    // says (the device class supplies the relations and the device rules).
    virtual HRESULT BuildFunctions(BSTR* functions);
    virtual HRESULT RunFunction(LONG functionId);
    virtual HRESULT ApplyAllRelations();
    virtual HRESULT RefreshConfiguredChannels();
    virtual HRESULT ApplyDeviceRules(IParameterAccess2* access);
    // Clears the writable flag of every record that needs a higher level than this one.
    virtual HRESULT RestrictWritableRecords(LONG userLevel);
    virtual bool HasOpenUserInterfaces();
    virtual HRESULT CloseAllUserInterfaces(VARIANT_BOOL* closed);

    // The user level from a userLevel text; the writable flag of every record that needs more.
    HRESULT SetUserRole(const VARIANT& role);

    bool HasSchemaCache() const { return schemaCache_; }

private:
    HRESULT StartWorker(IUnknown* container);
    HRESULT AskToCloseUserInterfaces();

    bool schemaCache_ = false;
};

}  // namespace k7140
