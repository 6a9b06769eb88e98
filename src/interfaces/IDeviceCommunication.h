// Reads and writes of one parameter with the device, and behind them the response
// handlers and value coding of the communication part.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/msxml/msxml.h"

struct IDeviceCommunication : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187FB-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT SetCommunication(IUnknown* communication) = 0;
    virtual HRESULT ReadParameterAsync(VARIANT id, VARIANT_BOOL* started) = 0;
    virtual HRESULT WriteParameterAsync(VARIANT id, VARIANT value, VARIANT_BOOL* started) = 0;
    // Not part of the COM interface: operations inside the DTM.
    virtual HRESULT StartConnect(VARIANT_BOOL* started) = 0;
    virtual HRESULT StartDisconnect(VARIANT_BOOL* started) = 0;
    virtual HRESULT HandleConnectResponse(VARIANT requestInfo, BSTR response) = 0;
    virtual HRESULT HandleDisconnectResponse(VARIANT requestInfo, BSTR response) = 0;
    // A transaction's answer as the dispatcher loaded it (null when it did not load).
    virtual HRESULT HandleTransactionResponse(VARIANT requestInfo, IXMLDOMDocument2* response) = 0;
    virtual HRESULT HandleAbort(BSTR reference) = 0;
    virtual HRESULT FormatValueBytes(VARIANT value, BSTR* hex) = 0;
    virtual HRESULT DecodeValueBytes(BSTR hex, VARTYPE type, VARIANT* value) = 0;
};
inline constexpr const IID& IID_IDeviceCommunication = IDeviceCommunication::kIid;
