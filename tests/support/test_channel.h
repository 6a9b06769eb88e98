// A scriptable stand-in for the frame's DP-V1 channel (IFdtCommunication). It records every
// call with its arguments and thread, answers each request as the test's responder says
// (TRUE, FALSE or an HRESULT), and hands the answer documents back to the DTM inline (inside
// the request), posted to the frame's thread (delivered while the frame dispatches), or never
// (held for the test to deliver later).
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "interfaces/IFdtCommunication.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

namespace k7140::test {

enum class Delivery { Inline, Posted, Never };

// One call the DTM made of the channel.
struct ChannelRequest {
    std::string method;        // "ConnectRequest", "DisconnectRequest", "TransactionRequest", "Abort"
    std::u16string invokeId;   // Abort: the communication reference
    std::u16string protocolId;
    std::u16string document;
    DWORD threadId = 0;
};

// How the channel answers a request: the call's own result and flag, then the answer
// documents (none, one, or the same twice) and how they come.
struct ChannelReply {
    HRESULT hr = S_OK;
    VARIANT_BOOL taken = VARIANT_TRUE;
    Delivery delivery = Delivery::Posted;
    std::vector<std::u16string> answers;
};

using Responder = std::function<ChannelReply(const ChannelRequest&)>;

// One answer handed to the DTM, with what its callback answered.
struct DeliveredAnswer {
    std::string method;  // "OnConnectResponse", "OnDisconnectResponse", "OnTransactionResponse"
    std::u16string invokeId;
    HRESULT result = S_OK;
};

class TestChannel : public ComObjectRoot, public DispatchImpl<IFdtCommunication> {
public:
    TestChannel();
    ~TestChannel() override;

    static std::span<const InterfaceMapEntry> InterfaceMap();
    // A new channel; *self stays valid while the pointer is held.
    static ComPtr<IFdtCommunication> Create(TestChannel** self);

    // Answers each kind of request; without one a request is taken and never answered.
    Responder onConnect;
    Responder onDisconnect;
    Responder onTransaction;
    HRESULT abortAnswer = S_OK;

    std::vector<ChannelRequest> Requests() const;
    std::vector<ChannelRequest> RequestsOf(const std::string& method) const;
    std::vector<DeliveredAnswer> Delivered() const;
    // Answers held back (Delivery::Never), in the order held.
    std::size_t HeldCount() const;
    // Hands a held answer to the DTM now; what its callback answered.
    HRESULT DeliverHeld(std::size_t index);
    // Hands an answer to the DTM now, as if for the request with invokeId of that method.
    HRESULT Deliver(const std::string& requestMethod, const std::u16string& invokeId, const std::u16string& answer);
    // Runs work on the frame's thread when it next dispatches, as a posted answer does.
    void Post(std::function<void()> work);
    // Drops the DTM's callback (and every answer not delivered yet); call at the end.
    void Forget();

    // IFdtCommunication
    HRESULT ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* started) override;
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* started) override;
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* sent) override;
    HRESULT Abort(BSTR communicationReference) override;
    HRESULT GetSupportedProtocols(BSTR* protocols) override;

private:
    struct HeldAnswer {
        std::string requestMethod;
        std::u16string invokeId;
        std::u16string answer;
    };
    HRESULT Request(const std::string& method, BSTR invokeId, BSTR protocolId, BSTR document, const Responder& responder,
                    VARIANT_BOOL* taken);
    void Answer(const ChannelRequest& request, const ChannelReply& reply);

    const DWORD frameThread_;
    mutable std::mutex mutex_;
    std::vector<ChannelRequest> requests_;
    std::vector<DeliveredAnswer> delivered_;
    std::vector<HeldAnswer> held_;
    std::set<unsigned long long> posted_;  // posted work not run yet
    ComPtr<IFdtCommunicationEvents> callback_;
};

// Answer documents of the FDTProfibusDPV1CommunicationSchema; byte strings as hexadecimal
// text, an empty errorCode for no error.
std::u16string ConnectResponseDocument(const std::u16string& reference, int api = 0, int busAddress = 126,
                                       const std::u16string& errorCode = u"");
std::u16string DisconnectResponseDocument(const std::u16string& reference, int api = 0, int busAddress = 126,
                                          const std::u16string& errorCode = u"");
std::u16string ReadResponseDocument(const std::u16string& reference, const std::u16string& bytes,
                                    const std::u16string& errorCode = u"");
std::u16string WriteResponseDocument(const std::u16string& reference, const std::u16string& errorCode = u"");
// Attributes left out when empty.
std::u16string CommunicationErrorDocument(const std::u16string& errorCode, const std::u16string& descriptor);

// The value of an attribute of a request document ("slot", "index", "byteArray" ...); empty
// when it has none.
std::u16string RequestAttribute(const std::u16string& document, const std::u16string& name);

}  // namespace k7140::test
