// IOnlineParameterAccess: one value read from or written to the device synchronously while
// its result is kept out of the data set.
#include "dataset/parameter_access_impl.h"
#include "dataset/parameter_id_argument.h"
#include "dataset/state_flags.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

void ParameterAccessImpl::KeepOnlineTransferResult(VARIANT_BOOL succeeded, ULONG id, const VARIANT& value,
                                                   BSTR errorText)
{
    lastTransfer_.id = id;
    lastTransfer_.succeeded = succeeded != VARIANT_FALSE;
    lastTransfer_.value.Reset();
    if (lastTransfer_.succeeded)
        lastTransfer_.value.Set(value);
    lastTransfer_.errorText.clear();
    if (!lastTransfer_.succeeded && errorText != nullptr)
        lastTransfer_.errorText.assign(errorText, SysStringLen(errorText));
}

HRESULT ParameterAccessImpl::OnlineTransfer(VARIANT id, VARIANT* value, const VARIANT* written)
{
    if (ParameterOwnerState() != kDtmStateOnline)
        return E_FAIL;
    K7140_PARAMETER_ID(id, number);
    DataSetRecord* record = LookupRecord(data_, number);
    if (record == nullptr)
        return E_INVALIDARG;
    // A parameter carried in a record ("v" address) would have its record stored beside it:
    // only parameters with a record of their own are read and written online.
    const VARIANT& address = record->Address();
    if (address.vt == VT_BSTR && address.bstrVal != nullptr && address.bstrVal[0] == u'v')
        return E_FAIL;
    // The bracket shows the transfer running; the request itself, marked as an online
    // value's, keeps the device's answer out of the data set, also when it comes late.
    record->SetStateFlags(record->StateFlags() | kFlagOnlineTransfer);
    // A result of an earlier transfer must not pass for the answer to this one.
    lastTransfer_.value.Reset();
    lastTransfer_.errorText.clear();
    lastTransfer_.succeeded = false;
    ClearLastCommunicationError();
    VARIANT_BOOL done = VARIANT_FALSE;
    OnlineTransferStarts(number);
    const HRESULT transfer = written == nullptr ? ReadDeviceParameterAndWait(number, &done)
                                                : ApplyParameterValue(number, *written, &done);
    OnlineTransferEnded();
    record = LookupRecord(data_, number);
    record->SetStateFlags(record->StateFlags() & ~kFlagOnlineTransfer);
    if (FAILED(transfer))
        return transfer;
    if (done != VARIANT_TRUE || !lastTransfer_.succeeded || lastTransfer_.id != number)
        return E_FAIL;
    if (value != nullptr) {
        VariantClear(value);
        *value = lastTransfer_.value.Release();  // moved: the last transfer result no longer holds it
    }
    return S_OK;
}

HRESULT ParameterAccessImpl::ReadOnlineValue(VARIANT id, VARIANT* value)
{
    if (value == nullptr)
        return E_INVALIDARG;
    return OnlineTransfer(id, value, nullptr);
}

HRESULT ParameterAccessImpl::WriteOnlineValue(VARIANT id, VARIANT value)
{
    return OnlineTransfer(id, nullptr, &value);
}

}  // namespace k7140
