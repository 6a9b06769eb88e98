// One field of one parameter record at a time, selected by a one-bit field mask; and the
// walk over the records in catalogue order.
#pragma once

#include "platform/automation/dispatch.h"

struct IParameterAttributes : IDispatch {
    static constexpr IID kIid = MakeGuid("{CE6184E6-3487-4976-8772-6CA65AEC8AE7}");

    virtual HRESULT GetParameterCount(VARIANT* count) = 0;
    virtual HRESULT GetParameterIdAt(VARIANT index, VARIANT* id) = 0;
    virtual HRESULT GetParameterAttribute(VARIANT id, VARIANT mask, VARIANT* value) = 0;
    virtual HRESULT SetParameterAttribute(VARIANT id, VARIANT mask, VARIANT value) = 0;
};
inline constexpr const IID& IID_IParameterAttributes = IParameterAttributes::kIid;
