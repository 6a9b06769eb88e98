// The FDT life cycle of the DTM object: IDtm, the DTM's own state control, the service
// commands (service_commands.cpp) and the progress reports to the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/device_transfer.h"
#include "dtm/dtm_part.h"
#include "dtm/dtm_section.h"
#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "xml/archive_record.h"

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

// Whether the device may be read now: the DTM is online and the device check has accepted
// the connected device (no verdict pending, none against it). Asked again after every call
// that can dispatch, since a connect answer or a verdict may come in during it.
inline bool OnlineWithAcceptedDevice(const DtmMembers& m)
{
    return m.state == kStateOnline && !m.wrongDeviceFound && !m.deviceCheckPending;
}

// The one gate of every read and write of the device: online with the device accepted. Only
// the device check's own reads reach the device before its verdict.
inline bool DeviceMayBeReached(const DtmMembers& m, TransferPurpose purpose)
{
    if (purpose == TransferPurpose::DeviceCheck && m.state == kStateOnline && m.deviceCheckPending)
        return true;
    return OnlineWithAcceptedDevice(m);
}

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

    // The progress of a long operation to the frame's IDtmEvents::OnProgress, on a short
    // thread of its own, one report at a time: a shown report is dropped (S_OK) while another
    // is in flight, a hiding one waits for it, dispatching messages. E_FAIL without the
    // frame's event sink or when the report cannot be started.
    HRESULT PostProgress(std::u16string_view title, SHORT percent, VARIANT_BOOL show);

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
    // Names each channel it adds in *added before it adds it, so that a Config taken back
    // takes them out again.
    virtual HRESULT RefreshConfiguredChannels(std::vector<std::u16string>* added);
    virtual HRESULT ApplyDeviceRules(IParameterAccess2* access);
    // Clears the writable flag of every record that needs a higher level than this one.
    virtual HRESULT RestrictWritableRecords(LONG userLevel);
    // What a Config changes of the data set (values, state flags, the units the values stand
    // in, the modified mark and a save request held back), copied before it to be put back
    // when memory runs out part way; none for a DTM without a data set.
    virtual HRESULT CopyConfiguredData(std::unique_ptr<DataSetCopy>* copy);
    // The open user interfaces, through IUserInterfaceRegistry.
    virtual bool HasOpenUserInterfaces();
    virtual HRESULT CloseAllUserInterfaces(VARIANT_BOOL* closed);

    // The user level from a userLevel text; the writable flag of every record that needs more.
    HRESULT SetUserRole(const VARIANT& role);
    // The operation phase of a VT_BSTR phase name (E_INVALIDARG for another type); an
    // unknown name leaves the phase as it was. S_OK for every text.
    HRESULT ParseOperationPhase(const VARIANT& phase);

    // The user interface registered under invokeId in the open user-interface list; E_FAIL
    // when none is.
    HRESULT FindOpenUserInterface(BSTR invokeId, IUnknown** userInterface);
    // A worker event whose data is a record (VT_ARRAY|VT_VARIANT).
    HRESULT SendWorkerArchive(ULONG code, ArchiveRecord& record);

    bool HasSchemaCache() const { return schemaCache_; }

private:
    HRESULT StartWorker(IUnknown* container);
    HRESULT AskToCloseUserInterfaces();
    // PrepareToRelease once its question has closed the views, while they hold no lock.
    HRESULT ReleaseWithTheViewsClosed(VARIANT_BOOL* result);
    // Service commands 1 to 3: the cyclic reads of one registered user interface.
    HRESULT RegisterCyclicReads(ULONG command, const VARIANT& data);
    // Service command 4: the data set locked at the frame for a user interface.
    HRESULT LockDataSetForUserInterface();

    bool schemaCache_ = false;
};

}  // namespace k7140
