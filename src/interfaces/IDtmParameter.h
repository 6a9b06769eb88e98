// The FDT parameter document of the DTM's data set.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmParameter : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D147D-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT GetParameters(BSTR parameterPath, BSTR* document) = 0;
    virtual HRESULT SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IDtmParameter = IDtmParameter::kIid;
