// IDtmOnlineDiagnosis: the online compare of the device with the data set, and the device
// status. Neither changes the data set or the device; the reads are online reads, whose
// answers are handed back rather than stored. The interface is not in the DTM's interface
// map: only the object itself is asked.
#include "comm/record_compare.h"
#include "dataset/state_flags.h"
#include "dtm/fdt_services_part.h"
#include "interfaces/ICommunicationRequests.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/hex_text.h"
#include "xml/variant_equal.h"

namespace k7140 {
namespace {

constexpr char16_t kDtmSpecificError[] = u"<fdt:CommunicationError communicationError=\"dtmSpecific\" tag=\"tag\"/>";

std::u16string CompareResult(bool equal)
{
    return std::u16string(u"<CompareResult statusFlag=\"") + (equal ? u"equal" : u"notEqual") + u"\"/> ";
}

std::u16string CompareDocument(const std::u16string& element)
{
    return u"<?xml version=\"1.0\"?> <FDT xmlns=\"x-schema:DTMOnlineCompareSchema.xml\" "
           u"\t\txmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"> \t" +
           element + u" </FDT> ";
}

constexpr const char16_t* kStatusTexts[] = {u"ok", u"warning", u"error", u"invalid"};
constexpr LONG kStatusError = 2;

std::u16string StatusDocument(const char16_t* status)
{
    return std::u16string(u"<?xml version=\"1.0\"?> <FDT xmlns=\"x-schema:DTMDeviceStatusSchema.xml\" "
                          u"\t\txmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"> \t<DtmDeviceStatus fdt:statusFlag=\"") +
           status + u"\"/> </FDT> ";
}

bool MayGoOnline(LONG state) { return state == 9 || state == 10 || state == 12; }

bool IsReadRecord(const DataSetRecord& record)
{
    constexpr DWORD kReadRecord = kFlagDeviceReadable | kFlagTransferRecord;
    return record.Kind() == kKindDevice && (record.StateFlags() & kReadRecord) == kReadRecord;
}

// A record the compare judges: a static read record at a DP-V1 record address.
bool IsCompared(const DataSetRecord& record)
{
    const VARIANT& address = record.Address();
    return IsReadRecord(record) && record.SavedWithDataSet() == 1 && address.vt == VT_BSTR &&
           address.bstrVal != nullptr && address.bstrVal[0] == u'd';
}

HRESULT ReturnText(const std::u16string& text, BSTR* out)
{
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

bool FdtServicesPart::ReadyForOnlineDiagnosis(bool* online)
{
    auto control = Query<IStateControl>();
    LONG state = 0;
    if (Members().userLevel <= 1 || control == nullptr || FAILED(control->GetState(&state)) || !MayGoOnline(state) ||
        !WaitForOnlineState(state))
        return false;
    *online = SUCCEEDED(control->GetState(&state)) && state == 12;
    return true;
}

HRESULT FdtServicesPart::Compare(BSTR* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_INVALIDARG;
        bool online = false;
        if (!ReadyForOnlineDiagnosis(&online))
            return S_FALSE;
        std::u16string element = kDtmSpecificError;
        if (online) {
            const HRESULT hr = CompareWithDevice(&element);
            if (FAILED(hr))
                return hr;
        }
        return ReturnText(CompareDocument(element), result);
    }, result);
}

HRESULT FdtServicesPart::CompareWithDevice(std::u16string* element)
{
    auto access = Query<IParameterAccess2>();
    auto requests = Query<ICommunicationRequests>();
    if (access == nullptr || requests == nullptr)
        return E_NOINTERFACE;
    const BlockToSlotFn blockToSlot = [&requests](BYTE blockClass, LONG instance, BYTE relative, BYTE* slot,
                                                  BYTE* index) {
        return requests->BlockToSlotIndex(blockClass, instance, relative, slot, index);
    };
    const ElementValueFn valueOf = [&access](ULONG id, VARIANT* value) { return access->GetParameterValue(id, value); };

    // The records are walked where they stand: their number and order never change, and
    // nothing of a record is used after a read that the record's fields could have changed.
    const DataSet& records = DocumentRecords();
    const LONG count = records.Count();
    bool reported = false;
    // Every way out after a report closes the frame's progress display.
    const auto finish = [&](HRESULT hr) {
        if (reported)
            ReportProgressToFrame(u"", 0, VARIANT_FALSE);
        return hr;
    };
    bool compared = false;
    bool equal = false;
    for (LONG i = 0; i < count; ++i) {
        const DataSetRecord& record = records.RecordAt(i);
        if (!IsCompared(record))
            continue;
        const ULONG id = static_cast<ULONG>(record.Id());
        const std::u16string address(record.Address().bstrVal, SysStringLen(record.Address().bstrVal));
        ReportProgressToFrame(u"", static_cast<SHORT>(i * 100 / count), VARIANT_TRUE);
        reported = true;
        // Judged by its own answer alone, whatever else was answered during its wait.
        DeviceTransfer read(TransferPurpose::Online);
        const HRESULT hr = ReadDeviceOnline(id, &read);
        if (read.communicationError) {
            *element = *read.communicationError;  // the frame's own element, as it came
            return finish(S_OK);
        }
        const ScopedVariant& bytes = read.value;
        if (hr != S_OK || bytes.type() != (VT_ARRAY | VT_UI1)) {
            *element = kDtmSpecificError;
            return finish(S_OK);
        }
        std::u16string expected;
        HRESULT built = ExpectedRecordBytes(address, blockToSlot, valueOf, &expected);
        if (FAILED(built))
            return finish(built);
        ScopedSafeArray expectedBytes;
        if (FAILED(built = HexStringToByteArray(expected.c_str(), static_cast<UINT>(expected.size()),
                                                expectedBytes.Receive())))
            return finish(built);
        compared = true;
        equal = IsVariantEqual(ScopedVariant(expectedBytes.Release()), bytes);
        if (!equal)
            break;  // the records after it are not read
    }
    *element = CompareResult(compared && equal);
    reported = true;  // the display is closed also when nothing was compared
    return finish(S_OK);
}

HRESULT FdtServicesPart::GetDeviceStatus(BSTR* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        bool online = false;
        if (!ReadyForOnlineDiagnosis(&online))
            return S_FALSE;
        LONG status = kStatusError;
        if (online && FAILED(ReadDeviceStatusValues(&status)))
            status = kStatusError;
        if (status < 0 || status >= static_cast<LONG>(std::size(kStatusTexts)))
            return E_FAIL;
        return ReturnText(StatusDocument(kStatusTexts[status]), result);
    }, result);
}

HRESULT FdtServicesPart::ReadDeviceStatusValues(LONG* status)
{
    if (status == nullptr)
        return E_POINTER;
    *status = 0;
    const DataSet& records = DocumentRecords();
    const LONG count = records.Count();
    for (LONG i = 0; i < count; ++i) {
        const DataSetRecord& record = records.RecordAt(i);
        if (!IsReadRecord(record))
            continue;
        ReportProgressToFrame(u"", static_cast<SHORT>(i * 100 / count), VARIANT_TRUE);
        DeviceTransfer read(TransferPurpose::Online);
        const HRESULT hr = ReadDeviceOnline(static_cast<ULONG>(record.Id()), &read);
        if (hr != S_OK || read.communicationError) {
            *status = kStatusError;
            break;
        }
    }
    ReportProgressToFrame(u"", 0, VARIANT_FALSE);
    return S_OK;
}

}  // namespace k7140
