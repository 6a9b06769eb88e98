#include "dtm/dtm_base.h"

namespace k7140 {

HRESULT DtmBase::GetUserLevel(LONG* level)
{
    if (level == nullptr)
        return E_INVALIDARG;
    *level = members_.userLevel;
    return S_OK;
}

HRESULT DtmBase::StoreTransferResult(VARIANT_BOOL ok, ULONG id, VARIANT value, BSTR errorText)
{
    return StoreTransferResultInDataSet(ok, id, value, errorText);
}

HRESULT DtmBase::MarkToBeDownloaded(ULONG id)
{
    const DataSetRecord* record = LookupRecord(ParameterData(), id);
    if (record == nullptr)
        return E_INVALIDARG;
    return SetParameterStateFlags(id, record->StateFlags() | kFlagDiffersFromDevice);
}

HRESULT DtmBase::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IQuortex_6620_Revision_2 ? S_OK : S_FALSE;
}

HRESULT DtmBase::GetLockState(LONG* pbLocked)
{
    if (pbLocked == nullptr)
        return E_INVALIDARG;
    *pbLocked = members_.lockedByFrame ? 1 : 0;
    return S_OK;
}

HRESULT DtmBase::OnlineParamUpload()
{
    return E_NOTIMPL;
}

HRESULT DtmBase::StopOnlineParamUpload()
{
    return E_NOTIMPL;
}

}  // namespace k7140
