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
    // Loads the request of GetFunctions and takes its "FDT/@operationPhase" when it names one.
    virtual HRESULT ReadOperationPhase(BSTR operationState);
    virtual HRESULT SelectFunctionId(BSTR functionCall, LONG* functionId);

    // The function list document of GetFunctions, from IUserInterfaceServices.
    virtual HRESULT BuildFunctions(BSTR* functions);
    // The handler of a function-table entry; E_FAIL when there is no entry or no handler,
    // else the handler's answer in *handlerResult.
    virtual HRESULT RunFunction(LONG functionId, HRESULT* handlerResult);
    // Steps the life cycle hands to the relations, the device rules and the data set. Until a
    // part or the device class supplies one, it answers E_NOTIMPL and the life cycle goes on as
    // the failure handling of its step says (the device class supplies the relations and the
    // device rules).
    virtual HRESULT ApplyAllRelations();
    virtual HRESULT RefreshConfiguredChannels();
    virtual HRESULT ApplyDeviceRules(IParameterAccess2* access);
    // Clears the writable flag of every record that needs a higher level than this one.
    virtual HRESULT RestrictWritableRecords(LONG userLevel);
    // The open user interfaces, through IUserInterfaceRegistry.
    virtual bool HasOpenUserInterfaces();
    virtual HRESULT CloseAllUserInterfaces(VARIANT_BOOL* closed);

    // The user level from a userLevel text; the writable flag of every record that needs more.
    HRESULT SetUserRole(const VARIANT& role);
    // The operation phase of a VT_BSTR phase name (E_INVALIDARG for another type); an
    // unknown name leaves the phase as it was. S_OK for every text.
    HRESULT ParseOperationPhase(const VARIANT& phase);

    bool HasSchemaCache() const { return schemaCache_; }

private:
    HRESULT StartWorker(IUnknown* container);
    HRESULT AskToCloseUserInterfaces();

    bool schemaCache_ = false;
};

}  // namespace k7140
