// IFdtCommunicationEvents: the frame's answers, each matched to its request by invokeId and
// handed to its handler. A transaction's answer is loaded and validated here, once.
#include "comm/dpv1_error.h"
#include "comm/identifier_match.h"
#include "comm/request_info.h"
#include "dtm/communication_part.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"

namespace k7140 {
namespace {

// The answer being handled, for the reports and the direct read's bytes; the one of an outer
// answer comes back when a nested one is done.
class AnswerScope {
public:
    AnswerScope(CommunicationMembers& comm, AnswerInProgress* answer) : comm_(comm), outer_(comm.answer)
    {
        comm_.answer = answer;
    }
    ~AnswerScope() { comm_.answer = outer_; }
    AnswerScope(const AnswerScope&) = delete;
    AnswerScope& operator=(const AnswerScope&) = delete;

private:
    CommunicationMembers& comm_;
    AnswerInProgress* outer_;
};

}  // namespace

HRESULT CommunicationPart::OnConnectResponse(BSTR invokeId, BSTR response)
{
    return ComBoundary([&]() -> HRESULT {
        std::optional<PendingRequest> request = comm_.pending.Take(invokeId);
        if (!request)
            return E_FAIL;
        if (SameInvokeId(comm_.awaitedConnect.Get(), invokeId))
            StopConnectDeadline();
        const HRESULT hr = AnswerConnect(request->requestInfo.Get(), response, request->givenUp, request->frame.Get());
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT CommunicationPart::OnDisconnectResponse(BSTR invokeId, BSTR response)
{
    return ComBoundary([&]() -> HRESULT {
        std::optional<PendingRequest> request = comm_.pending.Take(invokeId);
        if (!request)
            return E_FAIL;
        const HRESULT hr = HandleDisconnectResponse(request->requestInfo.Get(), response);
        if (std::shared_ptr<RequestWait> wait = comm_.disconnectWait)
            SetEvent(wait->event.Get());
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT CommunicationPart::OnTransactionResponse(BSTR invokeId, BSTR response)
{
    return ComBoundary([&]() -> HRESULT {
        std::optional<PendingRequest> request = comm_.pending.Take(invokeId);
        if (!request)
            return E_FAIL;
        const std::shared_ptr<RequestWait> wait = request->wait;
        // An online value's answer is for its waiter alone; once that has given up, nobody is left
        // to learn it, and it must not enter the data set.
        if (request->online && wait == nullptr)
            return S_OK;
        AnswerInProgress answer{wait.get(), 0, false, request->online};
        HRESULT hr = S_OK;
        if (request->requestInfo.type() == VT_ERROR) {
            hr = request->requestInfo.Get().scode;
        } else {
            ULONG recordId = 0;
            ScopedVariant value;
            ScopedVariant kind;
            if (SUCCEEDED(UnpackRequestInfo(request->requestInfo.Get(), &recordId, value.Receive(), kind.Receive())))
                answer.recordId = recordId;
            AnswerScope scope(comm_, &answer);
            hr = AnswerTransaction(request->requestInfo.Get(), response);
        }
        if (wait != nullptr) {
            wait->result = hr;
            wait->recordSucceeded = SUCCEEDED(hr) && answer.recordSucceeded;
            SetEvent(wait->event.Get());
        }
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT CommunicationPart::AnswerTransaction(const VARIANT& requestInfo, BSTR response)
{
    if (requestInfo.vt == VT_BSTR && !IsDirectReadRequest(requestInfo))
        return E_INVALIDARG;  // no request of this DTM: the answer is not even loaded
    DtmMembers& m = Members();
    // Called inside the answer's scope: the answer being handled is this request's.
    const bool online = comm_.answer != nullptr && comm_.answer->online;
    RequestWait* wait = comm_.answer != nullptr ? comm_.answer->wait : nullptr;
    if (m.xmlHandler == nullptr || m.xmlHandler->SchemaCache() == nullptr) {
        ReportRequestFailure(requestInfo, u"LoadXMLDocument failed!", online, wait);
        return E_POINTER;
    }
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = m.xmlHandler->LoadXMLDocument(response, document.GetAddressOf(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        ReportRequestFailure(requestInfo, u"LoadXMLDocument failed!", online, wait);
        return FAILED(hr) ? hr : E_FAIL;
    }
    ScopedBstr errorPath(kCommunicationErrorPath);
    ComPtr<IXMLDOMNode> error;
    if (SUCCEEDED(document->selectSingleNode(errorPath.Get(), error.GetAddressOf())) && error != nullptr) {
        ScopedBstr xml;
        if (SUCCEEDED(error->get_xml(xml.Receive()))) {
            m.lastCommunicationError = std::u16string(xml.View());
            // The transfer that asked takes the element from its own answer.
            if (wait != nullptr)
                wait->communicationError = std::u16string(xml.View());
        }
    }
    return HandleTransactionResponse(requestInfo, document.Get());
}

}  // namespace k7140
