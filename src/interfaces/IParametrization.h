// The dual interface of the Parametrization class; it has no methods of its own.
#pragma once

#include "platform/automation/dispatch.h"

struct IParametrization : IDispatch {
    static constexpr IID kIid = MakeGuid("{642CE485-1F64-46A3-84F0-9258031CC930}");
};
inline constexpr const IID& IID_IParametrization = IParametrization::kIid;
