// Judging candidate values of a parameter, and storing a value together with its judgement.
#pragma once

#include "platform/automation/dispatch.h"

struct IParameterValidation : IDispatch {
    static constexpr IID kIid = MakeGuid("{FB98A7A0-9CCD-11D8-918F-00105AD83182}");

    // The state flags the candidate would give the parameter; nothing is stored.
    virtual HRESULT CheckParameterValue(VARIANT id, VARIANT value, LONG* stateFlags) = 0;
    // Checks, stores the resulting state flags, then stores the value through the value store.
    virtual HRESULT StoreParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* stored) = 0;
};
inline constexpr const IID& IID_IParameterValidation = IParameterValidation::kIid;
