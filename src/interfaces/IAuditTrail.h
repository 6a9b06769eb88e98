// The DTM's audit trail part: entries it sends to the frame's audit trail.
#pragma once

#include "platform/automation/dispatch.h"

struct IAuditTrail : IDispatch {
    static constexpr IID kIid = MakeGuid("{A8ECFA50-91E0-11D8-9180-00105AD83182}");

    virtual HRESULT SetAuditTrailActive(VARIANT_BOOL active, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT SendAuditTrailEvent(BSTR document) = 0;
    virtual HRESULT SendDeviceStatusEvent(BSTR descriptor, VARIANT statusFlag, VARIANT enumeratorIndex, BSTR enumeratorName, BSTR enumeratorDescriptor) = 0;
    virtual HRESULT SendFunctionEvent(BSTR descriptor, BSTR display) = 0;
    virtual HRESULT SendParameterEvent(BSTR descriptor, BSTR name, BSTR changedFrom, BSTR changedTo) = 0;
};
inline constexpr const IID& IID_IAuditTrail = IAuditTrail::kIid;
