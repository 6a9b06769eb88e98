// The communication part of the DTM object: every exchange with the device passes here.
//
// Until its behaviour is built, every operation answers E_NOTIMPL.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/ICommunicationRequests.h"
#include "interfaces/IDeviceCommunication.h"
#include "interfaces/ISyncDeviceCommunication.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IBusInformation.h"
#include "interfaces/IFdtCommunicationEvents.h"

namespace k7140 {

class CommunicationPart : public DispatchImpl<ICommunicationRequests>, public DispatchImpl<IDeviceCommunication>, public DispatchImpl<ISyncDeviceCommunication>, public DispatchImpl<IConnectionControl>, public DispatchImpl<IBusInformation>, public DispatchImpl<IFdtCommunicationEvents>, protected DtmPart {
public:
    // ICommunicationRequests
    HRESULT Connect(BYTE api, BYTE busAddress, VARIANT_BOOL* started) override;
    HRESULT Disconnect(BYTE api, BYTE busAddress, VARIANT_BOOL* started) override;
    HRESULT ReadRequest(ULONG id, VARIANT_BOOL* sent) override;
    HRESULT WriteRequest(ULONG id, VARIANT value, VARIANT_BOOL* sent) override;
    HRESULT ReadRequestAndWait(ULONG id, VARIANT_BOOL* sent) override;
    HRESULT WriteRequestAndWait(ULONG id, VARIANT value, VARIANT_BOOL* sent) override;
    HRESULT OnConnectFinished(VARIANT requestInfo, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) override;
    HRESULT OnDisconnectFinished(VARIANT requestInfo, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) override;
    HRESULT OnCommunicationAborted() override;
    HRESULT SplitVariantNumber(VARIANT value, BYTE* high, BYTE* low) override;
    HRESULT HandleReadResponse(VARIANT requestInfo, IUnknown* response) override;
    HRESULT HandleWriteResponse(VARIANT requestInfo, IUnknown* response) override;
    HRESULT FinalConstructDtm() override;
    HRESULT FinalReleaseDtm() override;
    HRESULT ReadDirect(BYTE slot, BYTE index, BYTE* length, BYTE* buffer) override;
    HRESULT ReadBlockDirectory() override;
    HRESULT BlockToSlotIndex(BYTE blockClass, LONG instance, BYTE relativeIndex, BYTE* slot, BYTE* index) override;
    // IDeviceCommunication
    HRESULT SetCommunication(IUnknown* communication) override;
    HRESULT ReadParameterAsync(VARIANT id, VARIANT_BOOL* started) override;
    HRESULT WriteParameterAsync(VARIANT id, VARIANT value, VARIANT_BOOL* started) override;
    HRESULT StartConnect(VARIANT_BOOL* started) override;
    HRESULT StartDisconnect(VARIANT_BOOL* started) override;
    HRESULT HandleConnectResponse(VARIANT requestInfo, BSTR response) override;
    HRESULT HandleDisconnectResponse(VARIANT requestInfo, BSTR response) override;
    HRESULT HandleTransactionResponse(VARIANT requestInfo, BSTR response) override;
    HRESULT HandleAbort(BSTR reference) override;
    HRESULT FormatValueBytes(VARIANT value, BSTR* hex) override;
    HRESULT DecodeValueBytes(BSTR hex, VARTYPE type, VARIANT* value) override;
    // ISyncDeviceCommunication
    HRESULT ReadParameterSync(VARIANT id, VARIANT_BOOL* done) override;
    HRESULT WriteParameterSync(VARIANT id, VARIANT value, VARIANT_BOOL* done) override;
    // IConnectionControl
    HRESULT ConnectDevice(VARIANT_BOOL* started) override;
    HRESULT DisconnectDevice(VARIANT_BOOL* done) override;
    // IBusInformation
    HRESULT GetBusInformation(BSTR* element, VARIANT_BOOL* ok) override;
    HRESULT SetBusInformation(IUnknown* document, VARIANT_BOOL* done) override;
    // IFdtCommunicationEvents
    HRESULT OnAbort(BSTR communicationReference) override;
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override;
};

}  // namespace k7140
