// The FDT online diagnosis. The DTM implements it but does not answer it to QueryInterface.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmOnlineDiagnosis : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1477-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT Compare(BSTR* result) = 0;
    virtual HRESULT GetDeviceStatus(BSTR* result) = 0;
};
inline constexpr const IID& IID_IDtmOnlineDiagnosis = IDtmOnlineDiagnosis::kIid;
