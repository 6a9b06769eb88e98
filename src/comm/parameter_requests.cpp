// Reads and writes of a parameter: each is one DP-V1 transaction on the whole record that
// carries it, asynchronous or waiting for its answer.
#include "comm/request_documents.h"
#include "comm/request_info.h"
#include "comm/value_bytes.h"
#include "comm/write_record.h"
#include "dtm/communication_part.h"
#include "dtm/dtm_state_part.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/hex_text.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

std::u16string_view TextOf(const ScopedVariant& value)
{
    return value.Get().bstrVal == nullptr ? std::u16string_view()
                                          : std::u16string_view(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
}

bool IsRecordAddress(std::u16string_view address) { return !address.empty() && address.front() == u'd'; }
bool IsCarriedAddress(std::u16string_view address) { return !address.empty() && address.front() == u'v'; }

// The COM forms take the parameter id as a VARIANT, changed to VT_UI4.
template <class Request>
HRESULT WithParameterId(const VARIANT& id, Request request)
{
    ULONG number = 0;
    const HRESULT hr = VariantToULong(id, &number);
    return FAILED(hr) ? hr : request(number);
}

}  // namespace

bool CommunicationPart::HasConnection() const { return comm_.reference.Length() != 0; }

bool CommunicationPart::MayReachDevice(TransferPurpose purpose)
{
    return HasConnection() && DeviceMayBeReached(Members(), purpose);
}

HRESULT CommunicationPart::TransferRecord(IParameterAccess2* access, ULONG id, RecordDirection direction,
                                          ULONG* recordId, std::u16string* address)
{
    ScopedVariant own;
    HRESULT hr = access->GetParameterAddress(id, own.Receive());
    if (FAILED(hr))
        return hr;
    if (own.type() != VT_BSTR)
        return E_UNEXPECTED;
    if (IsRecordAddress(TextOf(own))) {
        *recordId = id;
        *address = TextOf(own);
        return S_OK;
    }
    if (!IsCarriedAddress(TextOf(own)))
        return E_UNEXPECTED;
    LONG carrier = 0;
    hr = direction == RecordDirection::Read ? GetReadRecordId(TextOf(own), &carrier)
                                            : GetWriteRecordId(TextOf(own), &carrier);
    if (FAILED(hr))
        return hr;
    ScopedVariant record;
    hr = access->GetParameterAddress(static_cast<ULONG>(carrier), record.Receive());
    if (FAILED(hr))
        return hr;
    // Only a record address is sent: a carried address naming another carried one goes nowhere.
    if (record.type() != VT_BSTR || !IsRecordAddress(TextOf(record)))
        return E_UNEXPECTED;
    *recordId = static_cast<ULONG>(carrier);
    *address = TextOf(record);
    return S_OK;
}

HRESULT CommunicationPart::RecordSlotIndex(const RecordAddress& address, TransferPurpose purpose, BYTE* slot,
                                           BYTE* index)
{
    if (!address.blockLocation) {
        *slot = address.slot;
        *index = address.index;
        return S_OK;
    }
    return BlockToSlotIndexFor(purpose, address.blockClass, address.instance, address.index, slot, index);
}

HRESULT CommunicationPart::PrepareTransfer(ULONG id, RecordDirection direction, TransferPurpose purpose,
                                           VARIANT_BOOL* sent, ComPtr<IParameterAccess2>* access, ULONG* recordId,
                                           std::u16string* address)
{
    if (sent == nullptr)
        return E_POINTER;
    *sent = VARIANT_FALSE;
    if (!MayReachDevice(purpose))
        return S_FALSE;
    *access = Query<IParameterAccess2>();
    if (*access == nullptr)
        return E_UNEXPECTED;
    return TransferRecord(access->Get(), id, direction, recordId, address);
}

HRESULT CommunicationPart::Read(ULONG id, bool wait, VARIANT_BOOL* sent, DeviceTransfer* transfer)
{
    const TransferPurpose purpose = transfer != nullptr ? transfer->purpose : TransferPurpose::Store;
    ComPtr<IParameterAccess2> access;
    ULONG recordId = 0;
    std::u16string address;
    HRESULT hr = PrepareTransfer(id, RecordDirection::Read, purpose, sent, &access, &recordId, &address);
    if (hr != S_OK)
        return hr == S_FALSE ? S_OK : hr;  // refused (no connection, or the device not to be reached): nothing sent
    RecordAddress record;
    if (FAILED(ParseRecordAddress(address, RecordDirection::Read, &record)))
        return E_FAIL;
    BYTE slot = 0;
    BYTE index = 0;
    hr = RecordSlotIndex(record, purpose, &slot, &index);
    if (FAILED(hr))
        return hr;
    // The directory's reads dispatch: asked again before the request goes.
    if (!MayReachDevice(purpose))
        return S_OK;
    ScopedBstr document;
    hr = FormatReadRequest(slot, index, comm_.reference.Get(), document.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant info;
    hr = PackRequestInfo(recordId, ScopedVariant(), ScopedVariant(kRequestKindRead), info.Receive());
    if (FAILED(hr))
        return hr;
    return wait ? SendTransactionAndWait(info, document.Get(), sent, transfer)
                : SendTransactionRequest(info, document.Get(), sent);
}

HRESULT CommunicationPart::OnlineRecordBytes(const VARIANT& value, LONG length, std::u16string* bytes)
{
    if (value.vt != (VT_ARRAY | VT_UI1) || value.parray == nullptr || SafeArrayGetDim(value.parray) != 1 ||
        static_cast<LONG>(value.parray->rgsabound[0].cElements) != length)
        return E_INVALIDARG;
    ScopedBstr hex;
    const HRESULT hr = ByteArrayToHexString(&value, hex.Receive());
    if (FAILED(hr))
        return hr;
    bytes->assign(hex.View());
    return S_OK;
}

HRESULT CommunicationPart::Write(ULONG id, const VARIANT& value, bool wait, VARIANT_BOOL* sent,
                                 DeviceTransfer* transfer)
{
    const TransferPurpose purpose = transfer != nullptr ? transfer->purpose : TransferPurpose::Store;
    ComPtr<IParameterAccess2> access;
    ULONG recordId = 0;
    std::u16string address;
    HRESULT hr = PrepareTransfer(id, RecordDirection::Write, purpose, sent, &access, &recordId, &address);
    if (hr != S_OK)
        return hr == S_FALSE ? S_OK : hr;  // refused: nothing sent, nothing stored
    RecordAddress record;
    ElementListText list;
    if (FAILED(ParseRecordAddress(address, RecordDirection::Write, &record)) || FAILED(ParseValueList(address, &list)))
        return E_FAIL;
    std::vector<RecordElement> elements;
    hr = DecodeElementList(list, &elements);
    if (FAILED(hr))
        return hr;
    // An online value's write is of a record of its own, and sends exactly the bytes it is
    // given: nothing of the data set goes into it.
    const bool online = transfer != nullptr && transfer->Online();
    std::u16string bytes;
    if (online) {
        if (recordId != id)
            return E_FAIL;
        hr = OnlineRecordBytes(value, record.length, &bytes);
        if (FAILED(hr))
            return hr;
    }
    BYTE slot = 0;
    BYTE index = 0;
    hr = RecordSlotIndex(record, purpose, &slot, &index);
    if (FAILED(hr))
        return hr;
    // The directory's reads dispatch: asked again before a carried value enters the data set.
    if (!MayReachDevice(purpose))
        return S_OK;
    if (recordId != id) {
        // The record's bytes come from the data set: the value goes there first, marked as
        // differing from the device until the write's success report clears the mark.
        hr = access->SetParameterValue(id, value);
        if (FAILED(hr))
            return hr;
        hr = MarkToBeDownloaded(id);
        if (FAILED(hr))
            return hr;
        // The store's notifications dispatch too: the value stays marked for the download.
        if (!MayReachDevice(purpose))
            return S_OK;
    }
    if (!online) {
        hr = AssembleWriteRecord(elements, record.length, wait ? WriteRecordFit::Padded : WriteRecordFit::Exact,
                                 [&access](ULONG element, VARIANT* current) {
                                     return access->GetParameterValue(element, current);
                                 },
                                 &bytes);
        if (FAILED(hr))
            return hr;
    }
    ScopedBstr document;
    hr = FormatWriteRequest(slot, index, comm_.reference.Get(), bytes, document.Receive());
    if (FAILED(hr))
        return hr;
    // Both forms keep the bytes they write, so that the answer can report what the device holds.
    SAFEARRAY* array = nullptr;
    hr = HexStringToByteArray(bytes.data(), static_cast<UINT>(bytes.size()), &array);
    if (FAILED(hr))
        return hr;
    ScopedVariant written(array);
    ScopedVariant info;
    hr = PackRequestInfo(recordId, written, ScopedVariant(kRequestKindWrite), info.Receive());
    if (FAILED(hr))
        return hr;
    return wait ? SendTransactionAndWait(info, document.Get(), sent, transfer)
                : SendTransactionRequest(info, document.Get(), sent);
}

HRESULT CommunicationPart::ReadRequest(ULONG id, VARIANT_BOOL* sent)
{
    return ComBoundary([&]() -> HRESULT {
        return Read(id, false, sent, nullptr);
    }, sent);
}

HRESULT CommunicationPart::ReadRequestAndWait(ULONG id, VARIANT_BOOL* sent)
{
    return ComBoundary([&]() -> HRESULT {
        return Read(id, true, sent, nullptr);
    }, sent);
}

HRESULT CommunicationPart::WriteRequest(ULONG id, VARIANT value, VARIANT_BOOL* sent)
{
    return ComBoundary([&]() -> HRESULT {
        return Write(id, value, false, sent, nullptr);
    }, sent);
}

HRESULT CommunicationPart::WriteRequestAndWait(ULONG id, VARIANT value, VARIANT_BOOL* sent)
{
    return ComBoundary([&]() -> HRESULT {
        return Write(id, value, true, sent, nullptr);
    }, sent);
}

HRESULT CommunicationPart::ReadAndWait(ULONG id, DeviceTransfer* transfer)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    transfer->succeeded = false;
    return Read(id, true, &done, transfer);
}

HRESULT CommunicationPart::WriteAndWait(ULONG id, const VARIANT& value, DeviceTransfer* transfer)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    transfer->succeeded = false;
    return Write(id, value, true, &done, transfer);
}

HRESULT CommunicationPart::ReadParameterAsync(VARIANT id, VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        return WithParameterId(id, [&](ULONG number) { return ReadRequest(number, started); });
    }, started);
}

HRESULT CommunicationPart::WriteParameterAsync(VARIANT id, VARIANT value, VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        return WithParameterId(id, [&](ULONG number) { return WriteRequest(number, value, started); });
    }, started);
}

HRESULT CommunicationPart::ReadParameterSync(VARIANT id, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        return WithParameterId(id, [&](ULONG number) { return ReadRequestAndWait(number, done); });
    }, done);
}

HRESULT CommunicationPart::WriteParameterSync(VARIANT id, VARIANT value, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        return WithParameterId(id, [&](ULONG number) { return WriteRequestAndWait(number, value, done); });
    }, done);
}

HRESULT CommunicationPart::FormatValueBytes(VARIANT value, BSTR* hex)
{
    return ComBoundary([&]() -> HRESULT {
        return k7140::FormatValueBytes(value, hex);
    }, hex);
}

}  // namespace k7140
