// IDtmOnlineParameter: the frame's upload, download and cancel requests.
#include "dtm/fdt_services_part.h"
#include "dtm/worker_events.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

HRESULT FdtServicesPart::CancelAction(BSTR invokeId, VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DtmMembers& m = Members();
    if (m.userLevel <= 1)
        return S_FALSE;
    LONG state = 0;
    auto control = Query<IStateControl>();
    if (control == nullptr || FAILED(control->GetState(&state)))
        return S_FALSE;
    if (state != 9 && state != 10 && state != 12)
        return S_FALSE;  // nothing to cancel, and going offline cannot be stopped
    if (!m.worker.HasWorker())
        return E_FAIL;
    // The worker carries the cancel out at once: the pending transfer of this invokeId.
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_BSTR;
    id.bstrVal = invokeId == nullptr ? nullptr : SysAllocStringLen(invokeId, SysStringLen(invokeId));
    ScopedVariant held;
    held.Reset(id);
    const HRESULT hr = m.worker.SendWorkerEvent(kEventCancel, held);
    if (FAILED(hr))
        return hr;
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT FdtServicesPart::DownloadRequest(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::UploadRequest(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
