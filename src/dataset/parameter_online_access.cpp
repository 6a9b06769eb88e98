// IOnlineParameterAccess: one value read from or written to the device synchronously while
// its result is kept out of the data set. Each transfer is marked online from its start and
// takes its result from its own answer, whatever other transfers run inside its waits.
#include "dataset/device_transfer.h"
#include "dataset/parameter_access_impl.h"
#include "dataset/parameter_id_argument.h"
#include "dataset/state_flags.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"

namespace k7140 {
namespace {

bool IsCarried(const DataSetRecord& record)
{
    const VARIANT& address = record.Address();
    return address.vt == VT_BSTR && address.bstrVal != nullptr && address.bstrVal[0] == u'v';
}

}  // namespace

HRESULT ParameterAccessImpl::OnlineTransfer(const VARIANT& idValue, const VARIANT* written, DeviceTransfer* transfer)
{
    if (ParameterOwnerState() != kDtmStateOnline)
        return E_FAIL;
    K7140_PARAMETER_ID(idValue, id);
    DataSetRecord* record = LookupRecord(data_, id);
    if (record == nullptr)
        return E_INVALIDARG;
    // A parameter carried in a record ("v" address) would have its record stored beside it:
    // only parameters with a record of their own are read and written online.
    if (IsCarried(*record))
        return E_FAIL;
    // The bracket only shows the transfer running: the transfer itself, online from its start,
    // keeps the device's answer out of the data set, also when it comes late.
    record->SetStateFlags(record->StateFlags() | kFlagOnlineTransfer);
    ClearLastCommunicationError();
    VARIANT_BOOL done = VARIANT_FALSE;
    // A device-writable parameter is written with the caller's bytes; any other one is stored
    // as the Apply stores it.
    const HRESULT hr = written == nullptr ? ReadFromDevice(id, &done, transfer)
                                          : WriteToDeviceOrStore(id, *written, &done, transfer);
    record = LookupRecord(data_, id);
    record->SetStateFlags(record->StateFlags() & ~kFlagOnlineTransfer);
    if (FAILED(hr))
        return hr;
    return done == VARIANT_TRUE ? S_OK : E_FAIL;
}

HRESULT ParameterAccessImpl::ReadOnlineRecord(ULONG id, DeviceTransfer* transfer)
{
    return OnlineTransfer(ScopedVariant(id), nullptr, transfer);
}

HRESULT ParameterAccessImpl::ReadOnlineValue(VARIANT id, VARIANT* value)
{
    return ComBoundary([&]() -> HRESULT {
        return ReadOnlineValueFor(TransferPurpose::Online, id, value);
    }, value);
}

HRESULT ParameterAccessImpl::ReadOnlineValueFor(TransferPurpose purpose, const VARIANT& id, VARIANT* value)
{
    if (value == nullptr)
        return E_INVALIDARG;
    DeviceTransfer transfer(purpose);
    const HRESULT hr = OnlineTransfer(id, nullptr, &transfer);
    if (hr != S_OK)
        return hr;
    VariantClear(value);
    *value = transfer.value.Release();
    return S_OK;
}

HRESULT ParameterAccessImpl::WriteOnlineValue(VARIANT id, VARIANT value)
{
    return ComBoundary([&]() -> HRESULT {
        DeviceTransfer transfer(TransferPurpose::Online);
        return OnlineTransfer(id, &value, &transfer);
    });
}

}  // namespace k7140
