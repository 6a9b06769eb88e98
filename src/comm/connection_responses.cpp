// The frame's answers to the connect and disconnect requests: the DTM goes online or stays
// offline, goes offline or stays online, and the finishing hook runs whatever happened.
#include <string>

#include "comm/dpv1_error.h"
#include "comm/identifier_match.h"
#include "dtm/communication_part.h"
#include "dtm/dtm_state_part.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

struct ConnectionOutcome {
    HRESULT result = S_OK;
    bool succeeded = false;
    BYTE api = 0;
    BYTE busAddress = 0;
    std::u16string text;
    ScopedBstr reference;  // as the answer gave it
};

HRESULT ReadAttribute(IXMLDOMNode* document, const std::u16string& path, VARTYPE type, ScopedVariant* value)
{
    ScopedBstr query(path);
    return GetXmlNodeValue(document, query.Get(), value->Receive(), type);
}

// The steps both answers share. element: "ConnectResponse" or "DisconnectResponse";
// kept: for a disconnect, the reference the answer must name.
void ReadConnectionAnswer(FdtXmlHandlerImpl* handler, BSTR response, std::u16string_view element,
                          std::u16string_view request, const ScopedBstr* kept, ConnectionOutcome* outcome)
{
    constexpr char16_t kNotLoaded[] = u"Error loading ConnectResponse Xml Document";
    if (handler == nullptr || handler->SchemaCache() == nullptr) {
        outcome->result = E_POINTER;
        outcome->text = kNotLoaded;
        return;
    }
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = handler->LoadXMLDocument(response, document.GetAddressOf(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        outcome->result = FAILED(hr) ? hr : E_FAIL;
        outcome->text = kNotLoaded;
        return;
    }
    ScopedBstr errorText;
    if (GetCommunicationErrorText(document.Get(), errorText.Receive())) {
        outcome->text = errorText.View();
        return;
    }
    const std::u16string path = u"FDT/" + std::u16string(element);
    ScopedVariant errorCode;
    hr = ReadAttribute(document.Get(), path + u"/@errorCode", VT_ARRAY | VT_UI1, &errorCode);
    if (FAILED(hr)) {
        outcome->result = hr;
        outcome->text = u"Error retrieving xml parameter \"errorCode\"";
        return;
    }
    bool isError = false;
    hr = CheckDpv1ErrorCode(errorCode.Get(), errorText.Receive(), &isError);
    if (FAILED(hr)) {
        outcome->result = hr;
        outcome->text = u"Error checking dpv1 errorCode";
        return;
    }
    if (isError) {
        outcome->text = std::u16string(errorText.View()) + std::u16string(request);
        return;
    }
    ScopedVariant reference;
    ScopedVariant api;
    ScopedVariant busAddress;
    hr = ReadAttribute(document.Get(), path + u"/@communicationReference", VT_BSTR, &reference);
    if (SUCCEEDED(hr) && kept != nullptr && !IsSameCommunicationReference(reference.Get(), kept->Get())) {
        outcome->result = E_FAIL;
        outcome->text = u"Invalid Communication reference obtained!";
        return;
    }
    // A connection without a name could never be named again.
    if (SUCCEEDED(hr) && SysStringLen(reference.Get().bstrVal) == 0)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = ReadAttribute(document.Get(), path + u"/@api", VT_UI1, &api);
    if (SUCCEEDED(hr))
        hr = ReadAttribute(document.Get(), path + u"/@busAddress", VT_UI1, &busAddress);
    if (FAILED(hr)) {
        outcome->result = hr;
        outcome->text = u"XML Error!";
        return;
    }
    outcome->succeeded = true;
    outcome->api = api.Get().bVal;
    outcome->busAddress = busAddress.Get().bVal;
    outcome->reference.Reset(reference.Release().bstrVal);  // VT_BSTR: the text is taken over
}

}  // namespace

HRESULT CommunicationPart::HandleConnectResponse(VARIANT requestInfo, BSTR response)
{
    return ComBoundary([&]() -> HRESULT {
        return AnswerConnect(requestInfo, response, false, comm_.frame.Get());
    });
}

HRESULT CommunicationPart::AnswerConnect(const VARIANT& requestInfo, BSTR response, bool givenUp,
                                         IFdtCommunication* sentTo)
{
    ConnectionOutcome outcome;
    ReadConnectionAnswer(Members().xmlHandler.get(), response, u"ConnectResponse", u" (ConnectRequest)", nullptr, &outcome);
    if (!givenUp && CurrentState() == kStateGoingOnline) {
        if (outcome.succeeded) {
            comm_.reference = std::move(outcome.reference);
            comm_.directory.MarkUnread();
            OnConnectionOpened();
        }
        SetDtmState(outcome.succeeded ? kStateOnline : kStateCommunicationSet);
    } else if (outcome.succeeded) {
        // Nobody waits for this connection any more (the connect was given up meanwhile): it is
        // given back at once, so that none of the device's few connections is held for nothing.
        if (ComPtr<IFdtCommunication> frame = sentTo)
            frame->Abort(outcome.reference.Get());
        outcome.succeeded = false;
    }
    // A connect given up has had its end told when it was given up.
    if (givenUp)
        return outcome.result;
    ScopedBstr text(outcome.text);
    OnConnectFinished(requestInfo, outcome.succeeded ? VARIANT_TRUE : VARIANT_FALSE, outcome.api, outcome.busAddress,
                      text.Get());
    return outcome.result;
}

HRESULT CommunicationPart::HandleDisconnectResponse(VARIANT requestInfo, BSTR response)
{
    return ComBoundary([&]() -> HRESULT {
        ConnectionOutcome outcome;
        ReadConnectionAnswer(Members().xmlHandler.get(), response, u"DisconnectResponse", u" (DisconnectRequest)",
                             &comm_.reference, &outcome);
        if (outcome.succeeded) {
            // The frame has closed the connection, whatever the DTM's state: the DTM holds it no
            // longer, and one that is (going) online is offline now.
            CloseConnection();
            const LONG state = CurrentState();
            if (state == kStateGoingOffline || state == kStateOnline)
                SetDtmState(kStateCommunicationSet);
        } else if (CurrentState() == kStateGoingOffline) {
            SetDtmState(kStateOnline);
        }
        ScopedBstr text(outcome.text);
        OnDisconnectFinished(requestInfo, outcome.succeeded ? VARIANT_TRUE : VARIANT_FALSE, outcome.api,
                             outcome.busAddress, text.Get());
        return outcome.result;
    });
}

}  // namespace k7140
