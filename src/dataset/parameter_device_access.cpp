// The data set's device access of one parameter: reads from the device (asynchronous and
// waiting), writes to the device online or stores offline, and the "update(" expression.
#include "dataset/device_transfer.h"
#include "dataset/parameter_access_impl.h"
#include "dataset/parameter_id_argument.h"
#include "dataset/state_flags.h"
#include "dataset/validation.h"
#include "interfaces/IDeviceCommunication.h"
#include "interfaces/ISyncDeviceCommunication.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_ptr.h"

namespace k7140 {
namespace {

bool IsDeviceParameter(const DataSetRecord& record, DWORD accessFlag)
{
    return record.Kind() == kKindDevice && (record.StateFlags() & accessFlag) != 0;
}

}  // namespace

// ============================================================== COM forms

HRESULT ParameterAccessImpl::ReadDeviceParameter(VARIANT id, VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        if (started == nullptr)
            return E_INVALIDARG;
        K7140_PARAMETER_ID(id, number);
        return ReadDeviceParameter(number, started);
    }, started);
}

HRESULT ParameterAccessImpl::WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        K7140_PARAMETER_ID(id, number);
        return WriteDeviceParameter(number, value, done);
    }, done);
}

HRESULT ParameterAccessImpl::ReadDeviceParameterAndWait(VARIANT id, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        K7140_PARAMETER_ID(id, number);
        return ReadDeviceParameterAndWait(number, done);
    }, done);
}

HRESULT ParameterAccessImpl::ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        K7140_PARAMETER_ID(id, number);
        return ApplyParameterValue(number, value, done);
    }, done);
}

// ============================================================== native forms

// The steps a device read shares with its synchronous form: only a readable device parameter
// the DTM may reach now is read; then the before-read hook runs and the request is sent,
// asynchronously (transfer null) or waiting for its own answer, which *transfer receives.
HRESULT ParameterAccessImpl::ReadFromDevice(ULONG id, VARIANT_BOOL* flag, DeviceTransfer* transfer)
{
    if (flag == nullptr || id == kNoParameterId)
        return E_INVALIDARG;
    *flag = VARIANT_FALSE;
    const DataSetRecord* record = LookupRecord(data_, id);
    if (record == nullptr)
        return E_INVALIDARG;
    if (!IsDeviceParameter(*record, kFlagDeviceReadable))
        return S_OK;
    // Refused: nothing is read. The communication asks again before it sends, after every
    // call that can dispatch.
    if (!DeviceReachable(transfer != nullptr ? transfer->purpose : TransferPurpose::Store))
        return S_OK;
    ComPtr<IDeviceCommunication> device;
    if (transfer == nullptr && !(device = QueryDtm<IDeviceCommunication>(ParameterOwner())))
        return E_FAIL;
    HRESULT hr = InvokeParameterHook(id, kHookBeforeRead);
    if (FAILED(hr))
        return hr;
    if (transfer == nullptr) {
        hr = device->ReadParameterAsync(ScopedVariant(id), flag);
    } else {
        hr = SendReadAndWait(id, transfer);
        *flag = transfer->succeeded ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ParameterAccessImpl::ReadDeviceParameter(ULONG id, VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        return ReadFromDevice(id, started, nullptr);
    }, started);
}

HRESULT ParameterAccessImpl::ReadDeviceParameterAndWait(ULONG id, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        DeviceTransfer transfer;
        return ReadFromDevice(id, done, &transfer);
    }, done);
}

HRESULT ParameterAccessImpl::ReadDeviceAndWait(ULONG id, DeviceTransfer* transfer)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    return ReadFromDevice(id, &done, transfer);
}

HRESULT ParameterAccessImpl::SendReadAndWait(ULONG id, DeviceTransfer* transfer)
{
    // The interface carries no purpose: only a read whose answer is stored goes through it.
    if (transfer->Online())
        return E_NOTIMPL;
    auto device = QueryDtm<ISyncDeviceCommunication>(ParameterOwner());
    if (!device)
        return E_FAIL;
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = device->ReadParameterSync(ScopedVariant(id), &done);
    transfer->succeeded = SUCCEEDED(hr) && done == VARIANT_TRUE;
    return hr;
}

HRESULT ParameterAccessImpl::SendWriteAndWait(ULONG id, const VARIANT& value, DeviceTransfer* transfer)
{
    if (transfer->Online())
        return E_NOTIMPL;
    auto device = QueryDtm<ISyncDeviceCommunication>(ParameterOwner());
    if (!device)
        return E_FAIL;
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = device->WriteParameterSync(ScopedVariant(id), value, &done);
    transfer->succeeded = SUCCEEDED(hr) && done == VARIANT_TRUE;
    return hr;
}

bool ParameterAccessImpl::DeviceReachable(TransferPurpose)
{
    return ParameterOwnerState() == kDtmStateOnline;
}

// The offline and DTM-internal path of a write: store with the check, then set or clear
// 0x02 in the flags the store left.
static HRESULT StoreAndMark(ParameterAccessImpl& access, ParameterContext context, ULONG id, const VARIANT& value,
                            bool toBeDownloaded)
{
    VARIANT_BOOL stored = VARIANT_FALSE;
    const HRESULT hr = StoreParameterValue(context, id, value, &stored);
    if (FAILED(hr) || stored != VARIANT_TRUE)
        return E_FAIL;
    const DWORD flags = LookupRecord(context.data, id)->StateFlags();
    return access.SetParameterStateFlags(
        id, toBeDownloaded ? (flags | kFlagDiffersFromDevice) : (flags & ~kFlagDiffersFromDevice));
}

// The steps a device write shares with the Apply of a page: a writable device parameter goes
// to the device while online, asynchronously (transfer null) or as a synchronous, hooked write
// whose own answer *transfer receives; offline it is stored marked 0x02. Any other parameter
// is stored with 0x02 cleared.
HRESULT ParameterAccessImpl::WriteToDeviceOrStore(ULONG id, const VARIANT& value, VARIANT_BOOL* done,
                                                  DeviceTransfer* transfer)
{
    if (done == nullptr || id == kNoParameterId)
        return E_INVALIDARG;
    *done = VARIANT_FALSE;
    const DataSetRecord* record = LookupRecord(data_, id);
    if (record == nullptr)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (!IsDeviceParameter(*record, kFlagDeviceWritable)) {
        hr = StoreAndMark(*this, Context(), id, value, false);
    } else if (ParameterOwnerState() == kDtmStateOnline) {
        // Refused: nothing is sent and nothing stored, the stored value keeps its flags.
        if (!DeviceReachable(transfer != nullptr ? transfer->purpose : TransferPurpose::Store))
            return S_OK;
        // The device write's own flag is the answer: taken by the frame (asynchronous), or
        // answered with a success (synchronous).
        if (transfer == nullptr) {
            auto device = QueryDtm<IDeviceCommunication>(ParameterOwner());
            if (!device)
                return E_FAIL;
            hr = device->WriteParameterAsync(ScopedVariant(id), value, done);
            return FAILED(hr) ? hr : S_OK;
        }
        hr = InvokeParameterHook(id, kHookBeforeWrite);
        if (FAILED(hr))
            return hr;
        hr = SendWriteAndWait(id, value, transfer);
        *done = transfer->succeeded ? VARIANT_TRUE : VARIANT_FALSE;
        if (FAILED(hr))
            return hr;
        hr = InvokeParameterHook(id, kHookAfterWrite);
        return FAILED(hr) ? hr : S_OK;
    } else {
        hr = StoreAndMark(*this, Context(), id, value, true);
    }
    if (FAILED(hr))
        return hr;
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT ParameterAccessImpl::WriteDeviceParameter(ULONG id, VARIANT value, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        return WriteToDeviceOrStore(id, value, done, nullptr);
    }, done);
}

HRESULT ParameterAccessImpl::ApplyParameterValue(ULONG id, VARIANT value, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        // Online the write is synchronous and hooked: before-write hook, write, after-write hook.
        DeviceTransfer transfer;
        return WriteToDeviceOrStore(id, value, done, &transfer);
    }, done);
}

HRESULT ParameterAccessImpl::ApplyValue(ULONG id, const VARIANT& value, DeviceTransfer* transfer, VARIANT_BOOL* done)
{
    return WriteToDeviceOrStore(id, value, done, transfer);
}

HRESULT ParameterAccessImpl::ApplyUpdateExpression(ULONG, BSTR expression)
{
    return ComBoundary([&]() -> HRESULT {
        const std::u16string_view text(expression == nullptr ? u"" : expression, SysStringLen(expression));
        const std::size_t open = text.find(u"update(");
        if (open == std::u16string_view::npos || text.size() < 8)
            return E_INVALIDARG;
        std::u16string_view list = text.substr(open + 7);
        HRESULT result = S_OK;
        while (true) {
            std::size_t end = list.find(u',');
            if (end == std::u16string_view::npos)
                end = list.find(u')');
            const std::u16string_view item = list.substr(0, end);
            // The item's number as a wide atol reads it: leading blanks, a sign, digits.
            std::size_t i = 0;
            while (i < item.size() && (item[i] == u' ' || item[i] == u'\t'))
                ++i;
            bool negative = false;
            if (i < item.size() && (item[i] == u'-' || item[i] == u'+'))
                negative = item[i++] == u'-';
            ULONG number = 0;
            for (; i < item.size() && item[i] >= u'0' && item[i] <= u'9'; ++i)
                number = number * 10 + static_cast<ULONG>(item[i] - u'0');
            VARIANT_BOOL done = VARIANT_FALSE;
            const HRESULT hr = ReadDeviceParameterAndWait(negative ? 0u - number : number, &done);
            if (FAILED(hr))
                result = hr;
            if (end == std::u16string_view::npos || end + 1 >= list.size())
                break;
            list = list.substr(end + 1);
        }
        return result;
    });
}

}  // namespace k7140
