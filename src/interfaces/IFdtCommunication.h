// The frame's communication channel: connect, disconnect and transactions with the device.
// The connect request names the callback that gets every answer of that connection; the
// VARIANT_BOOL tells whether the frame took the request.
#pragma once

#include "interfaces/IFdtCommunicationEvents.h"
#include "platform/automation/dispatch.h"

struct IFdtCommunication : IDispatch {
    static constexpr IID kIid = MakeGuid("{039ECFC4-9CA8-44E6-944D-B37F288A34D8}");

    virtual HRESULT ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request, VARIANT_BOOL* started) = 0;
    virtual HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* started) = 0;
    virtual HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* sent) = 0;
    virtual HRESULT Abort(BSTR communicationReference) = 0;
    virtual HRESULT GetSupportedProtocols(BSTR* protocols) = 0;
};
inline constexpr const IID& IID_IFdtCommunication = IFdtCommunication::kIid;
