#include "dtm/audit_trail_part.h"

namespace k7140 {

HRESULT AuditTrailPart::SetAuditTrailActive(VARIANT_BOOL, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT AuditTrailPart::SendAuditTrailEvent(BSTR)
{
    return E_NOTIMPL;
}

HRESULT AuditTrailPart::SendDeviceStatusEvent(BSTR, VARIANT, VARIANT, BSTR, BSTR)
{
    return E_NOTIMPL;
}

HRESULT AuditTrailPart::SendFunctionEvent(BSTR, BSTR)
{
    return E_NOTIMPL;
}

HRESULT AuditTrailPart::SendParameterEvent(BSTR, BSTR, BSTR, BSTR)
{
    return E_NOTIMPL;
}

}  // namespace k7140
