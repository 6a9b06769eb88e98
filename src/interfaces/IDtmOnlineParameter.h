// The FDT online requests: upload, download and cancel.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmOnlineParameter : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1483-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result) = 0;
    virtual HRESULT DownloadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) = 0;
    virtual HRESULT UploadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IDtmOnlineParameter = IDtmOnlineParameter::kIid;
