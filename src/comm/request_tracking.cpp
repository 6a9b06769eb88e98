// Request tracking: every request goes to the frame under a fresh invokeId and stays in the
// pending list, appended before the frame is called, until its answer arrives; a synchronous
// transaction waits for it, dispatching the thread's messages, until its deadline.
#include "comm/guid_string.h"
#include "dtm/communication_part.h"
#include "platform/system/wait_pumping.h"

namespace k7140 {

HRESULT CommunicationPart::SendRequest(const VARIANT& requestInfo, std::shared_ptr<RequestWait> wait,
                                       const FrameCall& call, VARIANT_BOOL* taken, ScopedBstr* sentInvokeId, bool online,
                                       bool connect)
{
    *taken = VARIANT_FALSE;
    ComPtr<IFdtCommunication> frame = comm_.frame;  // held through the call, which may release it
    if (frame == nullptr)
        return E_UNEXPECTED;
    ScopedBstr invokeId;
    HRESULT hr = CreateGuidString(invokeId.Receive());
    if (FAILED(hr))
        return hr;
    comm_.pending.Append(invokeId.Get(), requestInfo, std::move(wait), online, connect ? frame.Get() : nullptr);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    hr = call(frame.Get(), invokeId.Get(), &accepted);
    if (SUCCEEDED(hr) && accepted == VARIANT_TRUE) {
        *taken = VARIANT_TRUE;
        if (sentInvokeId != nullptr)
            *sentInvokeId = std::move(invokeId);
        return S_OK;
    }
    comm_.pending.RemovePendingRequest(invokeId.Get());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CommunicationPart::SendConnectRequest(const VARIANT& requestInfo, BSTR document, BSTR protocolId,
                                              VARIANT_BOOL* started, ScopedBstr* invokeId)
{
    if (started == nullptr)
        return E_POINTER;
    *started = VARIANT_FALSE;
    if (comm_.frame == nullptr)
        return E_UNEXPECTED;
    ComPtr<IFdtCommunicationEvents> callback;
    const HRESULT hr =
        Identity()->QueryInterface(IID_IFdtCommunicationEvents, reinterpret_cast<void**>(callback.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    return SendRequest(
        requestInfo, nullptr,
        [&](IFdtCommunication* frame, BSTR invokeId, VARIANT_BOOL* taken) {
            return frame->ConnectRequest(callback.Get(), invokeId, protocolId, document, taken);
        },
        started, invokeId, false, true);
}

HRESULT CommunicationPart::SendDisconnectRequest(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* started,
                                                 ScopedBstr* invokeId)
{
    if (started == nullptr)
        return E_POINTER;
    return SendRequest(
        requestInfo, nullptr,
        [document](IFdtCommunication* frame, BSTR id, VARIANT_BOOL* taken) {
            return frame->DisconnectRequest(id, document, taken);
        },
        started, invokeId);
}

HRESULT CommunicationPart::SendTransaction(const VARIANT& requestInfo, BSTR document, std::shared_ptr<RequestWait> wait,
                                           VARIANT_BOOL* taken, ScopedBstr* invokeId, bool online)
{
    bool asked = false;
    const HRESULT hr = SendRequest(
        requestInfo, std::move(wait),
        [document, &asked](IFdtCommunication* frame, BSTR id, VARIANT_BOOL* accepted) {
            asked = true;
            return frame->TransactionRequest(id, document, accepted);
        },
        taken, invokeId, online);
    if (asked && *taken != VARIANT_TRUE)
        TransactionRefused();
    return hr;
}

HRESULT CommunicationPart::SendTransactionRequest(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* sent)
{
    if (sent == nullptr)
        return E_POINTER;
    return SendTransaction(requestInfo, document, nullptr, sent, nullptr);
}

HRESULT CommunicationPart::SendAndWait(const VARIANT& requestInfo, BSTR document, std::shared_ptr<RequestWait>* answered,
                                       bool online)
{
    answered->reset();
    auto wait = std::make_shared<RequestWait>();
    if (!wait->event)
        return E_OUTOFMEMORY;
    VARIANT_BOOL taken = VARIANT_FALSE;
    ScopedBstr invokeId;
    const HRESULT hr = SendTransaction(requestInfo, document, wait, &taken, &invokeId, online);
    if (taken != VARIANT_TRUE)
        return hr;
    *answered = wait;
    if (WaitPumpingMessages(wait->event.Get(), comm_.transactionTimeoutMs) == WAIT_OBJECT_0)
        return wait->result;
    // The request stays pending: a late answer is still stored (unless it is an online
    // value's), but wakes nobody.
    comm_.pending.ForgetWait(invokeId.Get());
    wait->result = E_ABORT;
    ReportRequestFailure(requestInfo, u"Transaction timed out!", online, wait.get());
    return E_ABORT;
}

HRESULT CommunicationPart::SendTransactionAndWait(const VARIANT& requestInfo, BSTR document, VARIANT_BOOL* sent,
                                                  DeviceTransfer* transfer)
{
    if (sent == nullptr)
        return E_POINTER;
    *sent = VARIANT_FALSE;
    std::shared_ptr<RequestWait> wait;
    const HRESULT hr = SendAndWait(requestInfo, document, &wait, transfer != nullptr && transfer->Online());
    // Answered in time, handled without failure, and a success for its record.
    if (SUCCEEDED(hr) && wait != nullptr && wait->recordSucceeded)
        *sent = VARIANT_TRUE;
    if (transfer != nullptr) {
        transfer->succeeded = *sent == VARIANT_TRUE;
        if (wait != nullptr) {
            transfer->value = std::move(wait->value);
            transfer->errorText = wait->errorText;
            transfer->communicationError = wait->communicationError;
        }
    }
    return hr;
}

}  // namespace k7140
