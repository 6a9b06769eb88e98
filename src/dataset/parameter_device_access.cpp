// The data set's device access of one parameter: reads from the device (asynchronous and
// waiting), writes to the device online or stores offline, and the "update(" expression.
#include "dataset/parameter_access_impl.h"
#include "dataset/parameter_id_argument.h"
#include "dataset/state_flags.h"
#include "dataset/validation.h"
#include "interfaces/IDeviceCommunication.h"
#include "interfaces/ISyncDeviceCommunication.h"
#include "platform/automation/scoped_variant.h"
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
    if (started == nullptr)
        return E_INVALIDARG;
    K7140_PARAMETER_ID(id, number);
    return ReadDeviceParameter(number, started);
}

HRESULT ParameterAccessImpl::WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT_BOOL* done)
{
    if (done == nullptr)
        return E_INVALIDARG;
    K7140_PARAMETER_ID(id, number);
    return WriteDeviceParameter(number, value, done);
}

HRESULT ParameterAccessImpl::ReadDeviceParameterAndWait(VARIANT id, VARIANT_BOOL* done)
{
    if (done == nullptr)
        return E_INVALIDARG;
    K7140_PARAMETER_ID(id, number);
    return ReadDeviceParameterAndWait(number, done);
}

HRESULT ParameterAccessImpl::ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done)
{
    if (done == nullptr)
        return E_INVALIDARG;
    K7140_PARAMETER_ID(id, number);
    return ApplyParameterValue(number, value, done);
}

// ============================================================== native forms

// The steps a device read shares with its synchronous form: only a readable device parameter
// is read; the communication part is asked first, then the before-read hook runs, then `send`
// sends the request.
template <class Communication, class Send>
HRESULT ParameterAccessImpl::ReadFromDevice(ULONG id, VARIANT_BOOL* flag, Send send)
{
    if (flag == nullptr || id == kNoParameterId)
        return E_INVALIDARG;
    *flag = VARIANT_FALSE;
    const DataSetRecord* record = LookupRecord(data_, id);
    if (record == nullptr)
        return E_INVALIDARG;
    if (!IsDeviceParameter(*record, kFlagDeviceReadable))
        return S_OK;
    auto communication = QueryDtm<Communication>(ParameterOwner());
    if (!communication)
        return E_FAIL;
    HRESULT hr = InvokeParameterHook(id, kHookBeforeRead);
    if (FAILED(hr))
        return hr;
    ScopedVariant idValue(id);
    hr = send(*communication.Get(), idValue.Get(), flag);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ParameterAccessImpl::ReadDeviceParameter(ULONG id, VARIANT_BOOL* started)
{
    return ReadFromDevice<IDeviceCommunication>(
        id, started, [](IDeviceCommunication& device, const VARIANT& idValue, VARIANT_BOOL* flag) {
            return device.ReadParameterAsync(idValue, flag);
        });
}

HRESULT ParameterAccessImpl::ReadDeviceParameterAndWait(ULONG id, VARIANT_BOOL* done)
{
    return ReadFromDevice<ISyncDeviceCommunication>(
        id, done, [](ISyncDeviceCommunication& device, const VARIANT& idValue, VARIANT_BOOL* flag) {
            return device.ReadParameterSync(idValue, flag);
        });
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
// to the device through `send` while online and is stored marked 0x02 offline; any other
// parameter is stored with 0x02 cleared.
template <class Communication, class Send>
HRESULT ParameterAccessImpl::WriteToDeviceOrStore(ULONG id, const VARIANT& value, VARIANT_BOOL* done, Send send)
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
        auto communication = QueryDtm<Communication>(ParameterOwner());
        if (!communication)
            return E_FAIL;
        // The device write's own flag is the answer: taken by the frame (asynchronous), or
        // answered with a success (synchronous).
        ScopedVariant idValue(id);
        hr = send(*communication.Get(), idValue.Get(), done);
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
    return WriteToDeviceOrStore<IDeviceCommunication>(
        id, value, done, [&value](IDeviceCommunication& device, const VARIANT& idValue, VARIANT_BOOL* flag) {
            return device.WriteParameterAsync(idValue, value, flag);
        });
}

HRESULT ParameterAccessImpl::ApplyParameterValue(ULONG id, VARIANT value, VARIANT_BOOL* done)
{
    // Online the write is synchronous and hooked: before-write hook, write, after-write hook.
    return WriteToDeviceOrStore<ISyncDeviceCommunication>(
        id, value, done, [this, id, &value](ISyncDeviceCommunication& device, const VARIANT& idValue, VARIANT_BOOL* flag) {
            HRESULT hr = InvokeParameterHook(id, kHookBeforeWrite);
            if (FAILED(hr))
                return hr;
            hr = device.WriteParameterSync(idValue, value, flag);
            if (FAILED(hr))
                return hr;
            return InvokeParameterHook(id, kHookAfterWrite);
        });
}

HRESULT ParameterAccessImpl::ApplyUpdateExpression(ULONG, BSTR expression)
{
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
}

}  // namespace k7140
