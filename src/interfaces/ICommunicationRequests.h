// The communication part's requests to the device, and behind them the part's
// internal operations and hooks.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/msxml/msxml.h"

struct ICommunicationRequests : IDispatch {
    static constexpr IID kIid = MakeGuid("{CE6184E1-3487-4976-8772-6CA65AEC8AE7}");

    virtual HRESULT Connect(BYTE api, BYTE busAddress, VARIANT_BOOL* started) = 0;
    virtual HRESULT Disconnect(BYTE api, BYTE busAddress, VARIANT_BOOL* started) = 0;
    virtual HRESULT ReadRequest(ULONG id, VARIANT_BOOL* sent) = 0;
    virtual HRESULT WriteRequest(ULONG id, VARIANT value, VARIANT_BOOL* sent) = 0;
    virtual HRESULT ReadRequestAndWait(ULONG id, VARIANT_BOOL* sent) = 0;
    virtual HRESULT WriteRequestAndWait(ULONG id, VARIANT value, VARIANT_BOOL* sent) = 0;
    // Not part of the COM interface: hooks and operations inside the DTM.
    virtual HRESULT OnConnectFinished(VARIANT requestInfo, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) = 0;
    virtual HRESULT OnDisconnectFinished(VARIANT requestInfo, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) = 0;
    virtual HRESULT OnCommunicationAborted() = 0;
    // A number's high 16 bits and its low byte.
    virtual HRESULT SplitVariantNumber(VARIANT value, USHORT* high, BYTE* low) = 0;
    // The answer of a record's read or write, loaded and validated once by the dispatcher;
    // a write's answer comes with the bytes that were written.
    virtual HRESULT HandleReadResponse(ULONG recordId, IXMLDOMDocument2* response) = 0;
    virtual HRESULT HandleWriteResponse(ULONG recordId, VARIANT writtenBytes, IXMLDOMDocument2* response) = 0;
    // The DTM object's final construction (the catalogue build) and final release.
    virtual HRESULT FinalConstructDtm() = 0;
    virtual HRESULT FinalReleaseDtm() = 0;
    virtual HRESULT ReadDirect(BYTE slot, BYTE index, BYTE* length, BYTE* buffer) = 0;
    virtual HRESULT ReadBlockDirectory() = 0;
    virtual HRESULT BlockToSlotIndex(BYTE blockClass, LONG instance, BYTE relativeIndex, BYTE* slot, BYTE* index) = 0;
};
inline constexpr const IID& IID_ICommunicationRequests = ICommunicationRequests::kIid;
