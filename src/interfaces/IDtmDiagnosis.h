// The FDT offline diagnosis: checking the data set and comparing it with another DTM's.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmDiagnosis : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1476-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT Verify(VARIANT_BOOL* result) = 0;
    virtual HRESULT InitCompare(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT Compare(VARIANT_BOOL* result) = 0;
    virtual HRESULT ReleaseCompare(VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IDtmDiagnosis = IDtmDiagnosis::kIid;
