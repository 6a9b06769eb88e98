// The DTM base class: a reusable FDT DTM composed of its base parts, one per group of
// interfaces, with a default for every operation a device class may replace.
//
// The parts, in layout order: the primary interface IUserLevel, the channel part, the
// error information, the state and parameter part (life cycle, FDT services, parameters,
// persistence), the audit trail, the communication, functions and user interfaces,
// localization, the own dispatch interface and the module configuration. The parts share
// the members of DtmMembers and otherwise reach each other through the object's interfaces.
#pragma once

#include <memory>

#include "dataset/state_flags.h"
#include "dtm/audit_trail_part.h"
#include "dtm/channel_part.h"
#include "dtm/communication_part.h"
#include "dtm/dtm_state_part.h"
#include "dtm/fdt_services_part.h"
#include "dtm/localization_part.h"
#include "dtm/parameter_part.h"
#include "dtm/persistence_part.h"
#include "dtm/user_interface_part.h"
#include "interfaces/IModuleConfiguration.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IUserLevel.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_object.h"

namespace k7140 {

struct BuiltChannelTopology;

// The shared members, a base of their own so that they exist before the first part is
// constructed and after the last part is destroyed.
struct DtmMemberBlock {
    DtmMembers members_;
};

class DtmBase : public ComObjectRoot,
                private DtmMemberBlock,
                public DispatchImpl<IUserLevel>,
                public ChannelPart,
                public ISupportErrorInfo,
                public DtmStatePart,
                public FdtServicesPart,
                public ParameterPart,
                public PersistencePart,
                public AuditTrailPart,
                public CommunicationPart,
                public UserInterfacePart,
                public LocalizationPart,
                public DispatchImpl<IQuortex_6620_Revision_2>,
                public DispatchImpl<IModuleConfiguration> {
public:
    // The members of the state and parameter part, for tests and the device class.
    const DtmMembers& State() const { return members_; }

    // IUserLevel
    HRESULT GetUserLevel(LONG* level) override;
    HRESULT StoreTransferResult(VARIANT_BOOL ok, ULONG id, VARIANT value, BSTR errorText) override;

    // ISupportErrorInfo: only the DTM's own dispatch interface sets error information.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // IQuortex_6620_Revision_2
    HRESULT GetLockState(LONG* pbLocked) override;
    HRESULT OnlineParamUpload() override;
    HRESULT StopOnlineParamUpload() override;

    // IParameterAccess2: the transfers of the communication part.
    HRESULT UploadDataSet(BSTR request, VARIANT_BOOL* ok) override;
    HRESULT DownloadDataSet(BSTR request, VARIANT_BOOL* ok) override;
    // IDataSetUpdate: the counted bulk update of the change report.
    HRESULT SetBulkUpdate(VARIANT_BOOL bulk) override;

    // IModuleConfiguration
    HRESULT GetModuleConfiguration(BSTR* configuration) override;
    HRESULT SetModuleConfiguration(BSTR configuration) override;
    HRESULT GetChannelTopology(BSTR* references, BSTR* topology) override;

protected:
    // The data set's long operations report progress through PostProgress and stop at the
    // transfer stop flag.
    DtmBase();

    // The first step of a module configuration's rebuild: every channel that the channel
    // references name and that has no child DTM goes, without notification.
    HRESULT RemoveReferencedChannels(bool* removedAny);
    // The value of the module configuration parameter, read through the parameter access.
    HRESULT ModuleConfigurationValue(VARIANT* value);
    // The frame's lock of the data set is wanted while a function that edits it is open.
    LONG DataSetLockCount() override { return OpenFunctionCount(); }
    // A channel added or removed with notification marks the data set modified.
    HRESULT MarkDataSetModified() override { return ReportParameterChange(1); }
    // A channel load is undone with the rest of a refused stream load.
    void UndoChannelLoad() override { PutPreviousChannelsBack(); }
    void KeepChannelLoad() override { DropPreviousChannels(); }

    DtmMembers& Members() override { return members_; }
    IUnknown* Identity() override { return static_cast<IQuortex_6620_Revision_2*>(this); }
    HRESULT ReportProgressToFrame(std::u16string_view title, SHORT percent, VARIANT_BOOL show) override
    {
        return PostProgress(title, percent, show);
    }
    HRESULT ReadDeviceOnline(ULONG id, DeviceTransfer* transfer) override { return ReadOnlineRecord(id, transfer); }
    void GiveUpConnectInFlight() override { GiveUpConnect(); }

    // The function table lives in the function and user-interface part.
    HRESULT RunFunction(LONG functionId, HRESULT* handlerResult) override
    {
        return RunFunctionHandler(functionId, handlerResult);
    }
    // The data set's check, export and import live in the parameter part.
    HRESULT VerifyParameters(VARIANT_BOOL* valid) override { return VerifyDataSet(valid); }
    HRESULT WriteExportDocument(BSTR* document) override { return ParameterPart::WriteExportDocument(document); }
    HRESULT ReadImportDocument(BSTR document) override { return ParameterPart::ReadImportDocument(document); }
    bool OnlineUploadRunning() override { return members_.uploadRunning; }
    // The data set's modified mark and change report live in the persistence part.
    HRESULT NotifyParameterChanged(LONG flag) override { return ReportParameterChange(flag); }
    bool IsDataSetModified() override { return DataSetModified(); }
    // What the communication part needs of the data set.
    HRESULT MarkToBeDownloaded(ULONG id) override;
    void TransactionRefused() override { ClearLastTransferSucceeded(); }
    // After every transfer result: the worker's cyclic read of the id is no longer busy.
    void TransferFinished(ULONG id) override;
    HRESULT RunAfterReadHook(ULONG recordId) override { return InvokeParameterHook(recordId, kHookAfterRead); }
    HRESULT TransferOneRecord(TransferDirection direction, ULONG id, DeviceTransfer* transfer) override;
    // The data set's synchronous transfers go out through the communication part, with their
    // purpose and their own result.
    HRESULT SendReadAndWait(ULONG id, DeviceTransfer* transfer) override { return ReadAndWait(id, transfer); }
    HRESULT SendWriteAndWait(ULONG id, const VARIANT& value, DeviceTransfer* transfer) override
    {
        return WriteAndWait(id, value, transfer);
    }
    HRESULT ApplyRelationsAfterUpload() override { return ParameterAccessImpl::ApplyAllRelations(); }
    // The parameter document reads the records where they stand and stores as one bulk update,
    // holding unit conversions and the device rules until its last value is in (the hold
    // takes the bulk update with it).
    const DataSet& DocumentRecords() override { return ParameterData(); }
    HRESULT SetDocumentBulkUpdate(bool bulk) override
    {
        return HoldDependentUpdates(bulk ? VARIANT_TRUE : VARIANT_FALSE);
    }
    ChangeMarks DocumentChangeMarks() override { return DataSetChangeMarks(); }
    void PutBackDocumentChangeMarks(const ChangeMarks& marks) override { PutBackDataSetChangeMarks(marks); }
    // A Config's copy of the data set: the values and flags through IParameterAttributes, the
    // units the values stand in and the change report's marks.
    HRESULT CopyConfiguredData(std::unique_ptr<DataSetCopy>* copy) override;
    // A new user role takes the writable flag from the records that need a higher one.
    HRESULT RestrictWritableRecords(LONG userLevel) override
    {
        return ApplyUserLevelToStateFlags(ParameterData(), userLevel);
    }

private:
    // The channel topology as GetChannelTopology last built it, with all it was built from;
    // null while there is none to hand out again.
    std::shared_ptr<const BuiltChannelTopology> channelTopology_;
};

}  // namespace k7140
