// The audit trail part of the DTM object.
//
// Until its behaviour is built, every operation answers E_NOTIMPL.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/IAuditTrail.h"

namespace k7140 {

class AuditTrailPart : public DispatchImpl<IAuditTrail>, protected DtmPart {
public:
    // IAuditTrail
    HRESULT SetAuditTrailActive(VARIANT_BOOL active, VARIANT_BOOL* accepted) override;
    HRESULT SendAuditTrailEvent(BSTR document) override;
    HRESULT SendDeviceStatusEvent(BSTR descriptor, VARIANT statusFlag, VARIANT enumeratorIndex, BSTR enumeratorName, BSTR enumeratorDescriptor) override;
    HRESULT SendFunctionEvent(BSTR descriptor, BSTR display) override;
    HRESULT SendParameterEvent(BSTR descriptor, BSTR name, BSTR changedFrom, BSTR changedTo) override;
};

}  // namespace k7140
