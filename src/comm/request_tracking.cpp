// Request tracking: every request goes to the frame under a fresh invokeId and stays in the
// pending list, appended before the frame is called, until its answer arrives; a synchronous
// transaction waits for it, dispatching the thread's messages, until its deadline.
#include "comm/guid_string.h"
#include "dtm/communication_part.h"
#include "platform/system/wait_pumping.h"

namespace k7140 {

HRESULT CommunicationPart::SendConnectRequest(const VARIANT& requestInfo, BSTR document, BSTR protocolId,
                                              VARIANT_BOOL* started)
{
    if (started == nullptr)
        return E_POINTER;
    *started = VARIANT_FALSE;
    ComPtr<IFdtCommunication> frame = comm_.frame;
    if (frame == nullptr)
        return E_UNEXPECTED;
    ComPtr<IFdtCommunicationEvents> callback;
    HRESULT hr = Identity()->QueryInterface(IID_IFdtCommunicationEvents, reinterpret_cast<void**>(callback.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    ScopedBstr invokeId;
    hr = CreateGuidString(invokeId.Receive());
    if (FAILED(hr))
        return hr;
    comm_.pending.Append(invokeId.Get(), requestInfo, nullptr);
    VARIANT_BOOL taken = VARIANT_FALSE;
    hr = frame->ConnectRequest(callback.Get(), invokeId.Get(), protocolId, document, &taken);
    if (SUCCEEDED(hr) && taken == VARIANT_TRUE) {
        *started = VARIANT_TRUE;
        return S_OK;
    }
    comm_.pending.RemovePendingRequest(invokeId.Get());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CommunicationPart::SendDisconnectRequest(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* started,
                                                 ScopedBstr* sentInvokeId)
{
    if (started == nullptr)
        return E_POINTER;
    *started = VARIANT_FALSE;
    ComPtr<IFdtCommunication> frame = comm_.frame;
    if (frame == nullptr)
        return E_UNEXPECTED;
    ScopedBstr invokeId;
    HRESULT hr = CreateGuidString(invokeId.Receive());
    if (FAILED(hr))
        return hr;
    comm_.pending.Append(invokeId.Get(), requestInfo, nullptr);
    VARIANT_BOOL taken = VARIANT_FALSE;
    hr = frame->DisconnectRequest(invokeId.Get(), document, &taken);
    if (SUCCEEDED(hr) && taken == VARIANT_TRUE) {
        *started = VARIANT_TRUE;
        if (sentInvokeId != nullptr)
            *sentInvokeId = std::move(invokeId);
        return S_OK;
    }
    comm_.pending.RemovePendingRequest(invokeId.Get());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CommunicationPart::SendTransactionRequest(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* sent)
{
    if (sent == nullptr)
        return E_POINTER;
    *sent = VARIANT_FALSE;
    ComPtr<IFdtCommunication> frame = comm_.frame;
    if (frame == nullptr)
        return E_UNEXPECTED;
    ScopedBstr invokeId;
    HRESULT hr = CreateGuidString(invokeId.Receive());
    if (FAILED(hr))
        return hr;
    comm_.pending.Append(invokeId.Get(), requestInfo, nullptr);
    VARIANT_BOOL taken = VARIANT_FALSE;
    hr = frame->TransactionRequest(invokeId.Get(), document, &taken);
    if (SUCCEEDED(hr) && taken == VARIANT_TRUE) {
        *sent = VARIANT_TRUE;
        return S_OK;
    }
    TransactionRefused();
    comm_.pending.RemovePendingRequest(invokeId.Get());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CommunicationPart::SendAndWait(const VARIANT& requestInfo, BSTR document, std::shared_ptr<RequestWait>* answered)
{
    answered->reset();
    ComPtr<IFdtCommunication> frame = comm_.frame;
    if (frame == nullptr)
        return E_UNEXPECTED;
    ScopedBstr invokeId;
    HRESULT hr = CreateGuidString(invokeId.Receive());
    if (FAILED(hr))
        return hr;
    auto wait = std::make_shared<RequestWait>();
    if (!wait->event)
        return E_OUTOFMEMORY;
    comm_.pending.Append(invokeId.Get(), requestInfo, wait);
    VARIANT_BOOL taken = VARIANT_FALSE;
    hr = frame->TransactionRequest(invokeId.Get(), document, &taken);
    if (FAILED(hr) || taken != VARIANT_TRUE) {
        TransactionRefused();
        comm_.pending.RemovePendingRequest(invokeId.Get());
        return FAILED(hr) ? hr : S_OK;
    }
    *answered = wait;
    if (WaitPumpingMessages(wait->event.Get(), comm_.transactionTimeoutMs) == WAIT_OBJECT_0)
        return wait->result;
    // The request stays pending: a late answer is still stored, but wakes nobody.
    comm_.pending.ForgetWait(invokeId.Get());
    wait->result = E_ABORT;
    wait->recordSucceeded = false;
    ReportRequestFailure(requestInfo, u"Transaction timed out!");
    return E_ABORT;
}

HRESULT CommunicationPart::SendTransactionAndWait(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* sent)
{
    if (sent == nullptr)
        return E_POINTER;
    *sent = VARIANT_FALSE;
    std::shared_ptr<RequestWait> wait;
    const HRESULT hr = SendAndWait(requestInfo, document, &wait);
    // Answered in time, handled without failure, and a success for its record.
    if (SUCCEEDED(hr) && wait != nullptr && wait->recordSucceeded)
        *sent = VARIANT_TRUE;
    return hr;
}

}  // namespace k7140
