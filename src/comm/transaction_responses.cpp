// The answers of transactions: a direct read keeps its bytes for its waiter; a record's read
// or write answer reports, parameter by parameter and then for the record, what the device
// holds, or why the transaction failed, through IParameterAccess::SetTransferResult.
#include <string>
#include <vector>

#include "comm/dpv1_error.h"
#include "comm/element_bytes.h"
#include "comm/identifier_match.h"
#include "comm/request_info.h"
#include "comm/transaction_document.h"
#include "dataset/parameter_record.h"
#include "dataset/state_flags.h"
#include "dtm/communication_part.h"
#include "interfaces/IParameterAttributes.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/format_bstr.h"
#include "xml/hex_text.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

HRESULT ReadAttribute(IParameterAttributes* attributes, ULONG id, DWORD field, ULONG* value)
{
    ScopedVariant idValue(id);
    ScopedVariant mask(static_cast<ULONG>(field));
    ScopedVariant read;
    const HRESULT hr = attributes->GetParameterAttribute(idValue, mask, read.Receive());
    return FAILED(hr) ? hr : VariantToULong(read.Get(), value);
}

HRESULT ParameterType(IParameterAttributes* attributes, ULONG id, VARTYPE* type)
{
    ULONG value = 0;
    const HRESULT hr = ReadAttribute(attributes, id, kFieldVarType, &value);
    if (SUCCEEDED(hr))
        *type = static_cast<VARTYPE>(value);
    return hr;
}

// The bytes of a one-dimensional byte array, copied out of it (the reports that follow may
// run anything) and as hexadecimal text; E_INVALIDARG for anything else.
HRESULT RecordBytes(const VARIANT& value, std::vector<BYTE>* bytes, ScopedBstr* hex)
{
    HRESULT hr = ByteArrayToHexString(&value, hex->Receive());
    if (FAILED(hr))
        return hr;
    SafeArrayAccess<BYTE> data(value.parray);
    if (!data.Ok())
        return data.Result();
    bytes->assign(data.Data().begin(), data.Data().end());
    return S_OK;
}

std::u16string_view TextOf(const ScopedVariant& value)
{
    return value.Get().bstrVal == nullptr ? std::u16string_view()
                                          : std::u16string_view(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
}

}  // namespace

// ---------------------------------------------------------------- reports

bool CommunicationPart::AnsweringOnline(ULONG recordId) const
{
    return comm_.answer != nullptr && comm_.answer->online && comm_.answer->recordId == recordId;
}

// The record's result goes to the waiter of the answer being handled, when the answer is its
// record's; only an answer that is no online value's enters the data set.
HRESULT CommunicationPart::ReportRecordFailure(IParameterAccess2* access, ULONG recordId, const VARIANT& bytes,
                                               const OLECHAR* text)
{
    if (comm_.answer != nullptr && comm_.answer->recordId == recordId) {
        comm_.answer->recordSucceeded = false;
        if (comm_.answer->wait != nullptr)
            comm_.answer->wait->errorText = text == nullptr ? u"" : text;
    }
    if (AnsweringOnline(recordId))
        return S_OK;
    ScopedBstr message(text);
    return access->SetTransferResult(VARIANT_FALSE, recordId, bytes, message.Get());
}

HRESULT CommunicationPart::ReportRecordSuccess(IParameterAccess2* access, ULONG recordId, const VARIANT& value)
{
    if (comm_.answer != nullptr && comm_.answer->recordId == recordId) {
        comm_.answer->recordSucceeded = true;
        if (comm_.answer->online && comm_.answer->wait != nullptr)
            comm_.answer->wait->value.Set(value);
    }
    if (AnsweringOnline(recordId))
        return S_OK;
    return access->SetTransferResult(VARIANT_TRUE, recordId, value, nullptr);
}

HRESULT CommunicationPart::ReportRequestFailure(const VARIANT& requestInfo, const OLECHAR* text, bool online,
                                                RequestWait* wait)
{
    if (wait != nullptr) {
        wait->recordSucceeded = false;
        wait->errorText = text == nullptr ? u"" : text;
    }
    ULONG recordId = 0;
    ScopedVariant value;
    ScopedVariant kind;
    if (FAILED(UnpackRequestInfo(requestInfo, &recordId, value.Receive(), kind.Receive())))
        return S_FALSE;  // no record asked for this: nothing to report
    if (online)
        return S_OK;  // an online value's failure is its waiter's alone
    auto access = Query<IParameterAccess2>();
    if (access == nullptr)
        return E_UNEXPECTED;
    ScopedBstr message(text);
    return access->SetTransferResult(VARIANT_FALSE, recordId, value.Get(), message.Get());
}

// ---------------------------------------------------------------- dispatch

HRESULT CommunicationPart::HandleTransactionResponse(VARIANT requestInfo, IXMLDOMDocument2* response)
{
    return ComBoundary([&]() -> HRESULT {
        if (requestInfo.vt == VT_BSTR)
            return IsDirectReadRequest(requestInfo) ? HandleDirectRead(response) : E_INVALIDARG;
        ULONG recordId = 0;
        ScopedVariant value;
        ScopedVariant kind;
        HRESULT hr = UnpackRequestInfo(requestInfo, &recordId, value.Receive(), kind.Receive());
        if (FAILED(hr))
            return hr;
        ScopedVariant kindByte;
        hr = VariantChangeType(kindByte.Receive(), kind.ptr(), 0, VT_UI1);
        if (FAILED(hr))
            return hr;
        switch (kindByte.Get().bVal) {
        case kRequestKindRead:
            hr = HandleReadResponse(recordId, response);
            break;
        case kRequestKindWrite:
            hr = HandleWriteResponse(recordId, value.Get(), response);
            break;
        default:
            return E_UNEXPECTED;
        }
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT CommunicationPart::HandleDirectRead(IXMLDOMDocument2* response)
{
    if (response == nullptr)
        return E_FAIL;
    TransactionAnswer kind = TransactionAnswer::CommunicationError;
    ScopedVariant errorCode;
    ScopedVariant reference;
    ScopedVariant bytes;
    HRESULT hr = DPV1_UnpackTransactionDoc(response, &kind, errorCode.Receive(), reference.Receive(), bytes.Receive());
    if (FAILED(hr))
        return hr;
    if (kind != TransactionAnswer::ReadResponse)
        return E_FAIL;
    ScopedBstr text;
    bool isError = false;
    hr = CheckDpv1ErrorCode(errorCode.Get(), text.Receive(), &isError);
    if (FAILED(hr))
        return hr;
    if (isError || !IsSameCommunicationReference(reference.Get(), comm_.reference.Get()))
        return E_FAIL;
    if (comm_.answer != nullptr) {
        comm_.answer->recordSucceeded = true;
        if (comm_.answer->wait != nullptr)
            comm_.answer->wait->data = std::move(bytes);
    }
    return S_OK;
}

// ---------------------------------------------------------------- the checks both share

HRESULT CommunicationPart::CheckTransactionAnswer(IParameterAccess2* access, ULONG recordId,
                                                  IXMLDOMDocument2* response, RecordDirection direction,
                                                  VARIANT* knownBytes, VARIANT* data)
{
    if (response == nullptr) {
        ReportRecordFailure(access, recordId, *knownBytes, u"LoadXMLDocument failed!");
        return E_POINTER;
    }
    ScopedBstr text;
    if (GetCommunicationErrorText(response, text.Receive())) {
        ReportRecordFailure(access, recordId, *knownBytes, text.Get());
        return S_FALSE;
    }
    TransactionAnswer kind = TransactionAnswer::CommunicationError;
    ScopedVariant errorCode;
    ScopedVariant reference;
    ScopedVariant bytes;
    HRESULT hr = DPV1_UnpackTransactionDoc(response, &kind, errorCode.Receive(), reference.Receive(), bytes.Receive());
    if (FAILED(hr)) {
        ReportRecordFailure(access, recordId, *knownBytes, u"DPV1_UnpackTransactionDoc failed!");
        return hr;
    }
    const TransactionAnswer expected =
        direction == RecordDirection::Read ? TransactionAnswer::ReadResponse : TransactionAnswer::WriteResponse;
    if (kind != expected) {
        ReportRecordFailure(access, recordId, *knownBytes, u"invalid response document");
        return E_FAIL;
    }
    if (direction == RecordDirection::Read) {
        VariantCopy(knownBytes, bytes.ptr());
        VariantClear(data);
        *data = bytes.Release();
    }
    bool isError = false;
    hr = CheckDpv1ErrorCode(errorCode.Get(), text.Receive(), &isError);
    if (FAILED(hr)) {
        ReportRecordFailure(access, recordId, *knownBytes, u"DPV1 Error Checking failed!");
        return hr;
    }
    if (isError) {
        const std::u16string message = std::u16string(text.View()) + ParameterSuffix(access, recordId, direction);
        ReportRecordFailure(access, recordId, *knownBytes, message.c_str());
        return S_FALSE;
    }
    if (!IsSameCommunicationReference(reference.Get(), comm_.reference.Get())) {
        ReportRecordFailure(access, recordId, *knownBytes, u"Invalid Communication reference obtained!");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CommunicationPart::CheckRecordAddress(IParameterAccess2* access, ULONG recordId, RecordDirection direction,
                                              std::u16string* address)
{
    ScopedVariant own;
    HRESULT hr = access->GetParameterAddress(recordId, own.Receive());
    if (FAILED(hr))
        return hr;
    RecordAddress record;
    if (own.type() != VT_BSTR || FAILED(ParseRecordAddress(TextOf(own), direction, &record)))
        return E_FAIL;
    // An answer never reads the directory: while it is unread, only the form counts.
    if (record.blockLocation && comm_.directory.IsRead()) {
        BYTE slot = 0;
        BYTE index = 0;
        hr = comm_.directory.ToSlotIndex(record.blockClass, record.instance, record.index, &slot, &index);
        if (FAILED(hr))
            return direction == RecordDirection::Read ? E_FAIL : hr;
    }
    *address = TextOf(own);
    return S_OK;
}

std::u16string CommunicationPart::ParameterSuffix(IParameterAccess2* access, ULONG recordId, RecordDirection direction)
{
    ScopedVariant own;
    RecordAddress record;
    if (FAILED(access->GetParameterAddress(recordId, own.Receive())) || own.type() != VT_BSTR ||
        FAILED(ParseRecordAddress(TextOf(own), direction, &record)))
        return {};
    BYTE slot = record.slot;
    BYTE index = record.index;
    if (record.blockLocation &&
        (!comm_.directory.IsRead() ||
         FAILED(comm_.directory.ToSlotIndex(record.blockClass, record.instance, record.index, &slot, &index))))
        return {};
    ScopedBstr suffix;
    const OLECHAR* format = direction == RecordDirection::Read ? u", ReadRequest Parameter %d.%d"
                                                               : u", WriteRequest Parameter %d.%d";
    if (FAILED(FormatBstr(suffix.Receive(), format, static_cast<int>(slot), static_cast<int>(index))))
        return {};
    return std::u16string(suffix.View());
}

// ---------------------------------------------------------------- read and write answers

HRESULT CommunicationPart::ReportElements(IParameterAccess2* access, const std::u16string& address,
                                          std::span<const BYTE> bytes)
{
    auto attributes = Query<IParameterAttributes>();
    if (attributes == nullptr)
        return E_UNEXPECTED;
    ElementListText list;
    HRESULT hr = ParseValueList(address, &list);
    if (FAILED(hr))
        return hr;
    std::vector<RecordElement> elements;
    hr = DecodeElementList(list, &elements);
    if (FAILED(hr))
        return hr;
    std::size_t offset = 0;
    for (const RecordElement& element : elements) {
        std::u16string text;
        if (element.id == 0) {  // a filler: its bytes belong to no parameter
            hr = ExtractElementBytes(bytes, &offset, element.size, element.mask, &text);
            if (FAILED(hr))
                return hr;
            continue;
        }
        VARTYPE type = VT_EMPTY;
        hr = ParameterType(attributes.Get(), element.id, &type);
        if (FAILED(hr))
            return hr;
        hr = ExtractElementBytes(bytes, &offset, element.size, element.mask, &text);
        if (FAILED(hr))
            return hr;
        ScopedBstr hex(text);
        ScopedVariant value;
        hr = DecodeValueBytes(hex.Get(), type, value.Receive());
        if (FAILED(hr))
            return hr;
        access->SetTransferResult(VARIANT_TRUE, element.id, value.Get(), nullptr);
    }
    return S_OK;
}

HRESULT CommunicationPart::RecordAnswer(IParameterAccess2* access, ULONG recordId, RecordDirection direction,
                                        const VARIANT& data, std::u16string* address, std::vector<BYTE>* bytes,
                                        ScopedBstr* hex)
{
    const HRESULT hr = CheckRecordAddress(access, recordId, direction, address);
    return FAILED(hr) ? hr : RecordBytes(data, bytes, hex);
}

HRESULT CommunicationPart::StoreReadRecord(IParameterAccess2* access, ULONG recordId, const VARIANT& data,
                                           bool* recordReported)
{
    std::u16string address;
    std::vector<BYTE> bytes;
    ScopedBstr hex;
    HRESULT hr = RecordAnswer(access, recordId, RecordDirection::Read, data, &address, &bytes, &hex);
    if (FAILED(hr))
        return hr;
    auto attributes = Query<IParameterAttributes>();
    if (attributes == nullptr)
        return E_UNEXPECTED;
    const bool onlineRead = AnsweringOnline(recordId);
    if (!onlineRead) {
        hr = ReportElements(access, address, bytes);
        if (FAILED(hr))
            return hr;
    }
    // The record itself holds all its bytes; an online read of it gets only this.
    VARTYPE type = VT_EMPTY;
    hr = ParameterType(attributes.Get(), recordId, &type);
    if (FAILED(hr))
        return hr;
    ScopedVariant value;
    hr = DecodeValueBytes(hex.Get(), type, value.Receive());
    if (FAILED(hr))
        return hr;
    *recordReported = true;
    ReportRecordSuccess(access, recordId, value.Get());
    return onlineRead ? S_OK : RunAfterReadHook(recordId);
}

HRESULT CommunicationPart::StoreWrittenRecord(IParameterAccess2* access, ULONG recordId, const VARIANT& written,
                                              bool* recordReported)
{
    std::u16string address;
    std::vector<BYTE> bytes;
    ScopedBstr hex;
    HRESULT hr = RecordAnswer(access, recordId, RecordDirection::Write, written, &address, &bytes, &hex);
    if (FAILED(hr))
        return hr;
    // An online value's write leaves the data set as it is: its record's result is all.
    if (!AnsweringOnline(recordId)) {
        hr = ReportElements(access, address, bytes);
        if (FAILED(hr))
            return hr;
    }
    *recordReported = true;
    return ReportRecordSuccess(access, recordId, written);
}

HRESULT CommunicationPart::HandleReadResponse(ULONG recordId, IXMLDOMDocument2* response)
{
    return ComBoundary([&]() -> HRESULT {
        auto access = Query<IParameterAccess2>();
        if (access == nullptr)
            return E_UNEXPECTED;
        ScopedVariant known;
        ScopedVariant data;
        HRESULT hr = CheckTransactionAnswer(access.Get(), recordId, response, RecordDirection::Read, known.Receive(),
                                            data.Receive());
        if (hr != S_OK)
            return FAILED(hr) ? hr : S_OK;  // reported: an error of the answer is no failure of the handler
        bool recordReported = false;
        hr = StoreReadRecord(access.Get(), recordId, data.Get(), &recordReported);
        // Every transaction ends in a report for its record.
        if (FAILED(hr) && !recordReported)
            ReportRecordFailure(access.Get(), recordId, data.Get(), u"invalid response data");
        return hr;
    });
}

HRESULT CommunicationPart::HandleWriteResponse(ULONG recordId, VARIANT writtenBytes, IXMLDOMDocument2* response)
{
    return ComBoundary([&]() -> HRESULT {
        auto access = Query<IParameterAccess2>();
        if (access == nullptr)
            return E_UNEXPECTED;
        ScopedVariant known(writtenBytes);
        ScopedVariant unused;
        HRESULT hr = CheckTransactionAnswer(access.Get(), recordId, response, RecordDirection::Write, known.AsInput(),
                                            unused.Receive());
        if (hr != S_OK)
            return FAILED(hr) ? hr : S_OK;
        bool recordReported = false;
        hr = StoreWrittenRecord(access.Get(), recordId, writtenBytes, &recordReported);
        if (FAILED(hr) && !recordReported)
            ReportRecordFailure(access.Get(), recordId, writtenBytes, u"invalid response data");
        return hr;
    });
}

}  // namespace k7140
