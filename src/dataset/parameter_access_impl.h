// The DTM's private parameter interfaces over the data set it owns: IParameterAccess with
// IParameterAccess2 and its native operations, IParameterAttributes, IParameterValidation,
// IParameterDocument, IOnlineParameterAccess, IDataSetModified and IDataSetUpdate.
//
// A COM class (the DTM object, or a test object) derives from it, lists the interfaces in
// its interface map and supplies its identity and DTM state. The operations that belong
// to other parts of the DTM (device access, transfers, persistence, documents, relations,
// the change report) are virtual: they do nothing here until their part replaces them.
#pragma once

#include "dataset/data_set.h"
#include "dataset/device_transfer.h"
#include "dataset/parameter_context.h"
#include "dataset/relation_actions.h"
#include "dataset/value_store.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDataSetUpdate.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IParameterValidation.h"

namespace k7140 {

// The DTM state in which the DTM is online.
inline constexpr LONG kDtmStateOnline = 12;

class ParameterAccessImpl : public DispatchImpl<IParameterAccess2>,
                            public DispatchImpl<IParameterAttributes>,
                            public DispatchImpl<IParameterValidation>,
                            public DispatchImpl<IParameterDocument>,
                            public DispatchImpl<IOnlineParameterAccess>,
                            public DispatchImpl<IDataSetModified>,
                            public DispatchImpl<IDataSetUpdate> {
public:
    // The data set the interfaces serve; the catalogue fills it at final construction.
    DataSet& ParameterData() { return data_; }
    const DataSet& ParameterData() const { return data_; }
    // The result of the last transfer that entered the data set. It is kept for display and
    // decides nothing: every transfer takes its verdict from its own answer (DeviceTransfer).
    const LastTransferResult& LastTransfer() const { return lastTransfer_; }
    // A transaction the frame refused: the last transfer did not succeed.
    void ClearLastTransferSucceeded() { lastTransfer_.succeeded = false; }

    // ------------------------------------------------------ operations for the other parts
    // The value store (mark-changed 1 from SetParameterValue, 0 from the document reader).
    HRESULT StoreValue(ULONG id, VARIANT value, LONG markChanged);
    // Replaces a parameter's flag word and sends notification 9995.
    HRESULT SetParameterStateFlags(ULONG id, DWORD flags);
    // Calls a record's hook with the DTM's own IParameterAccess2.
    HRESULT InvokeParameterHook(ULONG id, LONG hookType);
    // The check of the whole data set behind IDtmDiagnosis::Verify.
    HRESULT VerifyDataSet(VARIANT_BOOL* valid);
    // The result of one device transfer, behind the DTM's StoreTransferResult.
    HRESULT StoreTransferResultInDataSet(VARIANT_BOOL succeeded, ULONG id, VARIANT value, BSTR errorText);
    // A synchronous read of a device parameter (its before-read hook first), and the Apply of
    // a value (online a synchronous, hooked write of a device-writable parameter, otherwise
    // stored), for the purpose the transfer names; its own answer's outcome goes to *transfer.
    HRESULT ReadDeviceAndWait(ULONG id, DeviceTransfer* transfer);
    HRESULT ApplyValue(ULONG id, const VARIANT& value, DeviceTransfer* transfer, VARIANT_BOOL* done);
    // IOnlineParameterAccess::ReadOnlineValue for the DTM's own parts: the record's value and
    // what its answer said in *transfer (an online purpose).
    HRESULT ReadOnlineRecord(ULONG id, DeviceTransfer* transfer);
    // IOnlineParameterAccess::ReadOnlineValue for a purpose its caller does not choose: the
    // device check's read is one the DTM has recognised by its ticket.
    HRESULT ReadOnlineValueFor(TransferPurpose purpose, const VARIANT& id, VARIANT* value);
    // Runs a relation expression of the parameter `id` (a copy of `text` is worked on).
    HRESULT EvaluateRelation(ULONG id, BSTR text);
    // The relation expression of every parameter in catalogue order, as one bulk update.
    HRESULT ApplyAllRelations();

    // ------------------------------------------------------ IParameterAccess (COM forms)
    HRESULT ReadDeviceParameter(VARIANT id, VARIANT_BOOL* started) override;
    HRESULT WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT_BOOL* done) override;
    HRESULT GetParameterInfo(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* type, VARIANT* minimum,
                             VARIANT* maximum, VARIANT* defaultValue, VARIANT* stateFlags) override;
    HRESULT SetTransferResult(VARIANT_BOOL succeeded, VARIANT id, VARIANT value, BSTR errorText) override;
    HRESULT GetParameterAddress(VARIANT id, VARIANT* address) override;
    HRESULT SetParameterValueAndFlags(VARIANT id, VARIANT* value, VARIANT* flags) override;
    HRESULT GetParameterValue(VARIANT id, VARIANT* value) override;
    HRESULT SetParameterValue(VARIANT id, VARIANT value) override;
    HRESULT SetParameterAddress(VARIANT id, VARIANT address) override;
    HRESULT GetParameterKind(VARIANT id, VARIANT* kind) override;

    // ------------------------------------------------------ IParameterAccess2
    HRESULT InitNewParameterData(VARIANT_BOOL* done) override;
    HRESULT LoadParameterData(IUnknown* stream, VARIANT_BOOL* done) override;
    HRESULT SaveParameterData(IUnknown* stream, VARIANT_BOOL* done) override;
    HRESULT UploadDataSet(BSTR requestText, VARIANT_BOOL* done) override;
    HRESULT DownloadDataSet(BSTR requestText, VARIANT_BOOL* done) override;
    HRESULT CancelTransfer(VARIANT_BOOL* done) override;
    HRESULT ReadDeviceParameterAndWait(VARIANT id, VARIANT_BOOL* done) override;
    HRESULT ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done) override;

    // ------------------------------------------------------ native forms
    HRESULT ReadDeviceParameter(ULONG id, VARIANT_BOOL* started) override;
    HRESULT WriteDeviceParameter(ULONG id, VARIANT value, VARIANT_BOOL* done) override;
    HRESULT GetParameterInfo(ULONG id, VARIANT* value, BSTR* name, VARTYPE* type, VARIANT* minimum,
                             VARIANT* maximum, VARIANT* defaultValue, LONG* stateFlags) override;
    HRESULT SetTransferResult(VARIANT_BOOL succeeded, ULONG id, VARIANT value, BSTR errorText) override;
    HRESULT SetParameterAddress(ULONG id, VARIANT address) override;
    HRESULT GetParameterAddress(ULONG id, VARIANT* address) override;
    HRESULT SetParameterValueAndFlags(ULONG id, VARIANT* value, LONG* flags) override;
    HRESULT GetParameterValue(ULONG id, VARIANT* value) override;
    HRESULT SetParameterValue(ULONG id, VARIANT value) override;
    HRESULT GetParameterKind(ULONG id, LONG* kind) override;
    HRESULT ReadDeviceParameterAndWait(ULONG id, VARIANT_BOOL* done) override;
    HRESULT ApplyParameterValue(ULONG id, VARIANT value, VARIANT_BOOL* done) override;
    HRESULT GetRecordCount(LONG* count) override;
    HRESULT GetRecordIdAt(LONG index, LONG* id) override;
    HRESULT RunParameterExpressions(ULONG id, ULONG mask) override;
    HRESULT ApplyUpdateExpression(ULONG id, BSTR expression) override;

    // ------------------------------------------------------ IParameterAttributes
    HRESULT GetParameterCount(VARIANT* count) override;
    HRESULT GetParameterIdAt(VARIANT index, VARIANT* id) override;
    HRESULT GetParameterAttribute(VARIANT id, VARIANT mask, VARIANT* value) override;
    HRESULT SetParameterAttribute(VARIANT id, VARIANT mask, VARIANT value) override;

    // ------------------------------------------------------ IParameterValidation
    HRESULT CheckParameterValue(VARIANT id, VARIANT value, LONG* stateFlags) override;
    HRESULT StoreParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* stored) override;

    // ------------------------------------------------------ IParameterDocument
    HRESULT GetParameterDocument(BSTR* document) override;
    HRESULT SetParameterDocument(BSTR document) override;

    // ------------------------------------------------------ IOnlineParameterAccess
    HRESULT ReadOnlineValue(VARIANT id, VARIANT* value) override;
    HRESULT WriteOnlineValue(VARIANT id, VARIANT value) override;

    // ------------------------------------------------------ IDataSetModified
    HRESULT SetModified(LONG flag) override;
    HRESULT GetModified(LONG* modified) override;

    // ------------------------------------------------------ IDataSetUpdate
    // Nothing here; the DTM's change report replaces it with the counted bulk update that
    // holds the frame's save request back.
    HRESULT SetBulkUpdate(VARIANT_BOOL bulk) override;
    HRESULT HoldDependentUpdates(VARIANT_BOOL hold) override;
    HRESULT GetDependentUpdatesHeld(VARIANT_BOOL* held) override;

protected:
    ParameterAccessImpl() = default;
    ~ParameterAccessImpl() = default;

    // The owning object's identity, through which the operations reach its other parts.
    virtual IUnknown* ParameterOwner() = 0;
    // The DTM's FDT life-cycle state (12 = online).
    virtual LONG ParameterOwnerState() = 0;
    // The device class's unit memory; none by default.
    virtual UnitMemory ParameterUnitMemory() { return {}; }
    // The change report of the data set (flag 1: modified, save request); by default only
    // the modified mark.
    virtual HRESULT NotifyParameterChanged(LONG flag);
    virtual bool IsDataSetModified() { return modified_; }
    // Sets the DTM's transfer stop flag, which the data-set transfers and the progress test.
    virtual void RequestTransferStop() = 0;
    // After every transfer result: the worker's cyclic read of `id` is no longer busy
    // (worker event 9); nothing without a worker.
    virtual void TransferFinished(ULONG) {}
    // Before an online read or write: the DTM's last communication error is cleared.
    virtual void ClearLastCommunicationError() {}
    // Whether a transfer for the purpose may reach the device now; asked before anything of
    // it runs. By default whenever the DTM is online.
    virtual bool DeviceReachable(TransferPurpose purpose);
    // The synchronous transaction of a read or a write, its own outcome in *transfer. By
    // default through ISyncDeviceCommunication, which carries no purpose: an online one
    // answers E_NOTIMPL.
    virtual HRESULT SendReadAndWait(ULONG id, DeviceTransfer* transfer);
    virtual HRESULT SendWriteAndWait(ULONG id, const VARIANT& value, DeviceTransfer* transfer);
    // While the online upload runs, evaluations leave its bulk update alone and unit
    // conversions convert nothing; the device class knows.
    virtual bool OnlineUploadRunning() { return false; }
    // The device's consistency rules over the whole data set; the generic data set has none.
    virtual HRESULT ApplyDeviceRules(IParameterAccess2*) { return S_OK; }
    // The device's relation rules, which decide what each relation action does to its
    // target; the generic data set has none.
    virtual const RelationRules* ParameterRelationRules() { return nullptr; }

    ParameterContext Context() { return ParameterContext{data_, ParameterOwner(), ParameterUnitMemory()}; }
    // The parameter's "update(" and "relation(" expressions; the device class runs both
    // where the generic RunParameterExpressions runs "update(" only.
    HRESULT RunParameterAndRelationExpressions(ULONG id, ULONG mask);
    // Every unit parameter's previous unit becomes its current one: after values were put
    // in without the store (a load, a new data set, a hold's end).
    void SyncPreviousUnits();

private:
    // A device read, asynchronous when transfer is null.
    HRESULT ReadFromDevice(ULONG id, VARIANT_BOOL* flag, DeviceTransfer* transfer);
    // A device write or the store, asynchronous when transfer is null.
    HRESULT WriteToDeviceOrStore(ULONG id, const VARIANT& value, VARIANT_BOOL* done, DeviceTransfer* transfer);
    // IOnlineParameterAccess: one synchronous read (written null) or write inside the 0x200
    // bracket; S_OK when its own transfer succeeded.
    HRESULT OnlineTransfer(const VARIANT& id, const VARIANT* written, DeviceTransfer* transfer);
    // What an evaluation of relations reaches of this data set and the DTM now.
    RelationContext MakeRelationContext();

    DataSet data_;
    LastTransferResult lastTransfer_;
    bool modified_ = false;
    ULONG dependentUpdateHolds_ = 0;
};

}  // namespace k7140
