// The frame's event sink of a DTM: what the DTM tells the frame on its own.
//
// The methods stand in the order of the frame's interface. The DTM calls the three after
// OnFunctionChanged only by their place in it (worker events 18, 19 and 13); what the
// frame makes of them is the frame's business.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmEvents : IDispatch {
    static constexpr IID kIid = MakeGuid("{F15BA42E-BBF1-42ED-8009-7F664A002CFB}");

    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR document) = 0;
    virtual HRESULT OnErrorMessage(BSTR systemTag, BSTR message) = 0;
    virtual HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show) = 0;
    virtual HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    // A user interface or function the frame invoked has finished (worker event 22).
    virtual HRESULT OnApplicationClosed(BSTR invokeId) = 0;
    virtual HRESULT OnFunctionChanged(BSTR systemTag) = 0;
    virtual HRESULT OnChannelFunctionChanged(BSTR systemTag, BSTR text) = 0;  // worker event 18
    virtual HRESULT OnNavigation(BSTR systemTag, BSTR text) = 0;              // worker event 19
    virtual HRESULT OnStatusChanged(BSTR systemTag) = 0;                      // worker event 13
    virtual HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) = 0;
    virtual HRESULT OnPreparedToRelease(BSTR systemTag) = 0;
    virtual HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) = 0;
    virtual HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
};
inline constexpr const IID& IID_IDtmEvents = IDtmEvents::kIid;
