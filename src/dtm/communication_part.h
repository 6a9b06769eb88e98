// The communication part of the DTM object: every exchange with the device passes here. It
// keeps the frame's DP-V1 channel, the reference of the open connection, the requests in
// flight and the device's block directory; it connects and disconnects, turns reads and
// writes of parameters into transactions on whole records, and takes the frame's answers
// through IFdtCommunicationEvents.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comm/address_expression.h"
#include "comm/block_directory.h"
#include "comm/pending_requests.h"
#include "comm/transfer_skip_rules.h"
#include "dataset/device_transfer.h"
#include "dtm/dtm_part.h"
#include "interfaces/IBusInformation.h"
#include "interfaces/ICommunicationRequests.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IDeviceCommunication.h"
#include "interfaces/IFdtCommunication.h"
#include "interfaces/IFdtCommunicationEvents.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/ISyncDeviceCommunication.h"

namespace k7140 {

inline constexpr DWORD kTransactionTimeoutMs = 5000;
inline constexpr DWORD kDisconnectTimeoutMs = 5000;

// The PROFIBUS DP/V1 protocol of the connect request.
inline constexpr GUID kProfibusDpV1Protocol = MakeGuid("{036D1499-387B-11D4-86E1-00E0987270B9}");

// The answer being handled: whom it wakes and whether it reported a success for its record.
struct AnswerInProgress {
    RequestWait* wait = nullptr;
    ULONG recordId = 0;
    bool recordSucceeded = false;
    bool online = false;  // the answer of an online value's request: kept out of the data set
};

struct CommunicationMembers {
    ComPtr<IFdtCommunication> frame;  // null until SetCommunication gives one
    ScopedBstr reference;             // of the open connection; null or empty: none is open
    PendingRequests pending;
    DWORD transactionTimeoutMs = kTransactionTimeoutMs;  // synchronous transactions, direct reads
    DWORD disconnectTimeoutMs = kDisconnectTimeoutMs;
    std::shared_ptr<RequestWait> disconnectWait;  // only while DisconnectDevice waits
    BlockDirectory directory;
    AnswerInProgress* answer = nullptr;  // innermost transaction answer being handled
    // The connect being waited for, and the thread timer of its deadline (the DTM's connect
    // time-out); none while no connect is awaited.
    ScopedBstr awaitedConnect;
    UINT_PTR connectDeadline = 0;
};

class CommunicationPart : public DispatchImpl<ICommunicationRequests>, public DispatchImpl<IDeviceCommunication>, public DispatchImpl<ISyncDeviceCommunication>, public DispatchImpl<IConnectionControl>, public DispatchImpl<IBusInformation>, public DispatchImpl<IFdtCommunicationEvents>, protected DtmPart {
public:
    // ICommunicationRequests
    HRESULT Connect(BYTE api, BYTE busAddress, VARIANT_BOOL* started) override;
    HRESULT Disconnect(BYTE api, BYTE busAddress, VARIANT_BOOL* started) override;
    HRESULT ReadRequest(ULONG id, VARIANT_BOOL* sent) override;
    HRESULT WriteRequest(ULONG id, VARIANT value, VARIANT_BOOL* sent) override;
    HRESULT ReadRequestAndWait(ULONG id, VARIANT_BOOL* sent) override;
    HRESULT WriteRequestAndWait(ULONG id, VARIANT value, VARIANT_BOOL* sent) override;
    HRESULT OnConnectFinished(VARIANT requestInfo, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) override;
    HRESULT OnDisconnectFinished(VARIANT requestInfo, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) override;
    HRESULT OnCommunicationAborted() override;
    HRESULT SplitVariantNumber(VARIANT value, USHORT* high, BYTE* low) override;
    HRESULT HandleReadResponse(ULONG recordId, IXMLDOMDocument2* response) override;
    HRESULT HandleWriteResponse(ULONG recordId, VARIANT writtenBytes, IXMLDOMDocument2* response) override;
    HRESULT FinalConstructDtm() override;
    HRESULT FinalReleaseDtm() override;
    HRESULT ReadDirect(BYTE slot, BYTE index, BYTE* length, BYTE* buffer) override;
    HRESULT ReadBlockDirectory() override;
    HRESULT BlockToSlotIndex(BYTE blockClass, LONG instance, BYTE relativeIndex, BYTE* slot, BYTE* index) override;
    // IDeviceCommunication
    HRESULT SetCommunication(IUnknown* communication) override;
    HRESULT ReadParameterAsync(VARIANT id, VARIANT_BOOL* started) override;
    HRESULT WriteParameterAsync(VARIANT id, VARIANT value, VARIANT_BOOL* started) override;
    HRESULT StartConnect(VARIANT_BOOL* started) override;
    HRESULT StartDisconnect(VARIANT_BOOL* started) override;
    HRESULT HandleConnectResponse(VARIANT requestInfo, BSTR response) override;
    HRESULT HandleDisconnectResponse(VARIANT requestInfo, BSTR response) override;
    HRESULT HandleTransactionResponse(VARIANT requestInfo, IXMLDOMDocument2* response) override;
    HRESULT HandleAbort(BSTR reference) override;
    HRESULT FormatValueBytes(VARIANT value, BSTR* hex) override;
    HRESULT DecodeValueBytes(BSTR hex, VARTYPE type, VARIANT* value) override;
    // ISyncDeviceCommunication
    HRESULT ReadParameterSync(VARIANT id, VARIANT_BOOL* done) override;
    HRESULT WriteParameterSync(VARIANT id, VARIANT value, VARIANT_BOOL* done) override;
    // IConnectionControl
    HRESULT ConnectDevice(VARIANT_BOOL* started) override;
    HRESULT DisconnectDevice(VARIANT_BOOL* done) override;
    // IBusInformation
    HRESULT GetBusInformation(BSTR* element, VARIANT_BOOL* ok) override;
    HRESULT SetBusInformation(IUnknown* document, VARIANT_BOOL* done) override;
    // IFdtCommunicationEvents
    HRESULT OnAbort(BSTR communicationReference) override;
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override;

    // The part's members; tests shorten the time-outs here.
    CommunicationMembers& CommunicationState() { return comm_; }

    // A synchronous read or write of a parameter for the transfer's purpose; its own answer's
    // outcome goes to *transfer. An online value's answer, in time or late, is never stored,
    // reported or unpacked into elements; an online write of a record sends the caller's
    // value as the record's bytes, which must be a byte array of the record's length
    // (E_INVALIDARG otherwise, nothing sent). Nothing is sent or stored unless the transfer
    // may reach the device (S_OK, nothing succeeded).
    HRESULT ReadAndWait(ULONG id, DeviceTransfer* transfer);
    HRESULT WriteAndWait(ULONG id, const VARIANT& value, DeviceTransfer* transfer);

    // The connect in flight is given up, as at its deadline: the DTM goes from 10 to 9 and the
    // finishing hook hears of a failed connect. The connect stays pending, so that a success
    // that still comes is given back.
    void GiveUpConnect();

    ~CommunicationPart();

    // IParameterAccess2::UploadDataSet and DownloadDataSet (data_set_transfer.cpp): the read or
    // write list, record by record, online only. *ok is TRUE when every record went through.
    HRESULT TransferDataSet(TransferDirection direction, VARIANT_BOOL* ok);

protected:
    // What the part needs of the data set beyond its interfaces, answered by the DTM object:
    // a carried parameter's value was stored for writing and differs from the device (0x02,
    // with its notification); the frame refused a transaction (the last transfer did not
    // succeed); a record's after-read hook.
    virtual HRESULT MarkToBeDownloaded(ULONG id) = 0;
    virtual void TransactionRefused() = 0;
    virtual HRESULT RunAfterReadHook(ULONG recordId) = 0;
    // One record of the data-set transfer: its synchronous read (upload) or write of its
    // current value (download) through the data set, with its own outcome in *transfer.
    virtual HRESULT TransferOneRecord(TransferDirection direction, ULONG id, DeviceTransfer* transfer) = 0;
    // The connection is open and the DTM about to go online: nothing of the device has been
    // read yet. Nothing by default.
    virtual void OnConnectionOpened() {}
    // The device class's read list (upload) or write list (download); none by default.
    virtual std::span<const ULONG> TransferList(TransferDirection) { return {}; }
    // Every relation expression once, after an upload.
    virtual HRESULT ApplyRelationsAfterUpload() = 0;

private:
    class TransferRun;
    // ---- data-set transfer
    // "<name>:<error text>" to the reporter (the call's HRESULT when there is no text).
    void ReportTransferFailure(std::u16string_view name, const std::u16string& errorText, HRESULT hr);
    // The question after a failed record; true when the transfer is to stop.
    bool AskToStopTransfer(LONG question, LONG title);

    // ---- request tracking
    // The frame's method for one request, given the new invokeId; sets whether it was taken.
    using FrameCall = std::function<HRESULT(IFdtCommunication* frame, BSTR invokeId, VARIANT_BOOL* taken)>;
    // The steps every request shares: a fresh invokeId, the pending record appended before the
    // frame is called, and withdrawn when the frame does not take the request.
    HRESULT SendRequest(const VARIANT& requestInfo, std::shared_ptr<RequestWait> wait, const FrameCall& call,
                        VARIANT_BOOL* taken, ScopedBstr* invokeId, bool online = false, bool connect = false);
    HRESULT SendConnectRequest(const VARIANT& requestInfo, BSTR document, BSTR protocolId, VARIANT_BOOL* started,
                               ScopedBstr* invokeId);
    HRESULT SendDisconnectRequest(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* started, ScopedBstr* invokeId);
    // A transaction; one the frame refuses is no successful transfer.
    HRESULT SendTransaction(const VARIANT& requestInfo, BSTR document, std::shared_ptr<RequestWait> wait,
                            VARIANT_BOOL* taken, ScopedBstr* invokeId, bool online = false);
    HRESULT SendTransactionRequest(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* sent);
    HRESULT SendTransactionAndWait(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* sent,
                                   DeviceTransfer* transfer);
    // The transaction and its wait; *wait tells what the answer left (null when never taken).
    HRESULT SendAndWait(const VARIANT& requestInfo, BSTR document, std::shared_ptr<RequestWait>* wait,
                        bool online = false);

    // ---- requests
    bool HasConnection() const;
    // The one gate of the device, asked again right before anything is stored or sent: a
    // connection, and the DTM online with the device accepted (the device check's reads:
    // before the verdict too).
    bool MayReachDevice(TransferPurpose purpose);
    // What a read and a write share: the flag, the gate (S_FALSE when refused), the data
    // set's access and the record the parameter travels in.
    HRESULT PrepareTransfer(ULONG id, RecordDirection direction, TransferPurpose purpose, VARIANT_BOOL* sent,
                            ComPtr<IParameterAccess2>* access, ULONG* recordId, std::u16string* address);
    // transfer: null for an asynchronous request or a synchronous one whose answer is stored.
    HRESULT Read(ULONG id, bool wait, VARIANT_BOOL* sent, DeviceTransfer* transfer);
    HRESULT Write(ULONG id, const VARIANT& value, bool wait, VARIANT_BOOL* sent, DeviceTransfer* transfer);
    // The record's bytes of an online write: the caller's byte array of the record's length.
    HRESULT OnlineRecordBytes(const VARIANT& value, LONG length, std::u16string* bytes);
    // The record a read or write of id travels in, and its "d" address.
    HRESULT TransferRecord(IParameterAccess2* access, ULONG id, RecordDirection direction, ULONG* recordId,
                           std::u16string* address);
    // Slot and absolute index of a record address; may read the block directory first, for
    // the purpose of the transfer that needs it.
    HRESULT RecordSlotIndex(const RecordAddress& address, TransferPurpose purpose, BYTE* slot, BYTE* index);
    HRESULT ReadDirectFor(TransferPurpose purpose, BYTE slot, BYTE index, BYTE* length, BYTE* buffer);
    HRESULT BlockToSlotIndexFor(TransferPurpose purpose, BYTE blockClass, LONG instance, BYTE relativeIndex,
                                BYTE* slot, BYTE* index);
    HRESULT StartDisconnectRequest(VARIANT_BOOL* started, ScopedBstr* invokeId);
    HRESULT SendConnectDocument(BYTE api, BYTE busAddress, VARIANT_BOOL* started, ScopedBstr* invokeId);

    // ---- connection
    HRESULT ReadStationAddress(IParameterAccess2* access, BYTE* api, BYTE* busAddress);
    // The deadline of the connect just sent, at the DTM's connect time-out; it ends with the
    // connect's answer or its giving up.
    // False where the deadline could not be set for want of memory; nothing is then set.
    [[nodiscard]] bool StartConnectDeadline(BSTR invokeId);
    void StopConnectDeadline();
    static void ConnectDeadlinePassed(HWND, UINT, UINT_PTR timer, DWORD);
    // A connect answer; one given up is only given back, to the frame it went to, when it
    // opened a connection.
    HRESULT AnswerConnect(const VARIANT& requestInfo, BSTR response, bool givenUp, IFdtCommunication* sentTo);
    LONG CurrentState();
    void SetDtmState(LONG state);
    // The connection is gone: reference freed, directory cleared, requests in flight ended.
    void CloseConnection();
    // Every request in flight ends with text for its record; its waiter wakes with E_ABORT.
    void EndPendingRequests(const char16_t* text);

    // ---- answers
    HRESULT AnswerTransaction(const VARIANT& requestInfo, BSTR response);
    HRESULT HandleDirectRead(IXMLDOMDocument2* response);
    HRESULT ReportRecordFailure(IParameterAccess2* access, ULONG recordId, const VARIANT& bytes, const OLECHAR* text);
    // The answer being handled is an online value's, for this record.
    bool AnsweringOnline(ULONG recordId) const;
    HRESULT ReportRecordSuccess(IParameterAccess2* access, ULONG recordId, const VARIANT& value);
    // A request ended without an answer (or with one that could not be read): the failure
    // for its record, to its waiter alone when it is an online value's.
    HRESULT ReportRequestFailure(const VARIANT& requestInfo, const OLECHAR* text, bool online = false,
                                 RequestWait* wait = nullptr);
    // The common checks of a read or write answer; S_FALSE when they reported and ended it.
    HRESULT CheckTransactionAnswer(IParameterAccess2* access, ULONG recordId, IXMLDOMDocument2* response,
                                   RecordDirection direction, VARIANT* knownBytes, VARIANT* data);
    // The record's address when it has the direction's form, and the answer's bytes.
    HRESULT RecordAnswer(IParameterAccess2* access, ULONG recordId, RecordDirection direction, const VARIANT& data,
                         std::u16string* address, std::vector<BYTE>* bytes, ScopedBstr* hex);
    HRESULT StoreReadRecord(IParameterAccess2* access, ULONG recordId, const VARIANT& data, bool* recordReported);
    HRESULT StoreWrittenRecord(IParameterAccess2* access, ULONG recordId, const VARIANT& written, bool* recordReported);
    HRESULT ReportElements(IParameterAccess2* access, const std::u16string& address, std::span<const BYTE> bytes);
    // ", ReadRequest Parameter %d.%d" or the write form; empty when the address does not give it.
    std::u16string ParameterSuffix(IParameterAccess2* access, ULONG recordId, RecordDirection direction);
    // Whether the record address has the form, with slot and index when the directory gives them.
    HRESULT CheckRecordAddress(IParameterAccess2* access, ULONG recordId, RecordDirection direction,
                               std::u16string* address);

    CommunicationMembers comm_;
};

}  // namespace k7140
