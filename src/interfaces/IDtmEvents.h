// The frame's event sink of a DTM: what the DTM tells the frame on its own.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmEvents : IDispatch {
    static constexpr IID kIid = MakeGuid("{F15BA42E-BBF1-42ED-8009-7F664A002CFB}");

    virtual HRESULT OnDownloadFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnErrorMessage(BSTR systemTag, BSTR message) = 0;
    virtual HRESULT OnFunctionChanged(BSTR systemTag) = 0;
    virtual HRESULT OnInvokedFunctionFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) = 0;
    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR document) = 0;
    virtual HRESULT OnPreparedToRelease(BSTR systemTag) = 0;
    virtual HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) = 0;
    virtual HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show) = 0;
    virtual HRESULT OnUploadFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) = 0;
};
inline constexpr const IID& IID_IDtmEvents = IDtmEvents::kIid;
