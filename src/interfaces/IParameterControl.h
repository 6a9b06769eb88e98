// An embedded parameter control (an outside ActiveX control in a page or view dialog):
// values, states and focus by parameter id.
#pragma once

#include "platform/automation/dispatch.h"

struct IParameterControl : IDispatch {
    static constexpr IID kIid = MakeGuid("{9BFCD691-DF7C-11D7-90D5-00105AD83182}");

    virtual HRESULT SetDtm(IUnknown* dtm, VARIANT_BOOL* ok) = 0;
    virtual HRESULT AddParameter(LONG parameterId, BSTR label, BSTR displayFormat, VARIANT_BOOL* ok) = 0;
    // Never called by the system.
    virtual HRESULT Reserved() = 0;
    virtual HRESULT ClearParameters(VARIANT_BOOL* ok) = 0;
    virtual HRESULT SetValue(LONG parameterId, VARIANT value) = 0;
    virtual HRESULT SetState(LONG parameterId, LONG rowStateFlags) = 0;
    virtual HRESULT GetValue(LONG parameterId, VARIANT* value) = 0;
    virtual HRESULT SetOwner(LONG controlId, IUnknown* owner, VARIANT_BOOL* ok) = 0;
    virtual HRESULT FocusParameter(LONG mode, VARIANT parameterId, VARIANT_BOOL* handled) = 0;
};
inline constexpr const IID& IID_IParameterControl = IParameterControl::kIid;
