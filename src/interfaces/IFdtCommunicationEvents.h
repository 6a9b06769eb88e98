// The FDT callback through which the frame answers the DTM's communication requests.
#pragma once

#include "platform/automation/dispatch.h"

struct IFdtCommunicationEvents : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1485-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT OnAbort(BSTR communicationReference) = 0;
    virtual HRESULT OnConnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) = 0;
};
inline constexpr const IID& IID_IFdtCommunicationEvents = IFdtCommunicationEvents::kIid;
