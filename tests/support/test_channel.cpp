#include "support/test_channel.h"

#include <map>

#include "platform/automation/bstr.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/system/kernel.h"
#include "platform/system/system.h"

namespace k7140::test {
namespace {

// The thread message that carries posted work to the frame's thread.
constexpr UINT kPostedWork = 0xC1A7;

std::mutex& MailboxLock()
{
    static std::mutex lock;
    return lock;
}
std::map<unsigned long long, std::function<void()>>& Mailbox()
{
    static std::map<unsigned long long, std::function<void()>> box;
    return box;
}
unsigned long long g_nextWork = 1;

LRESULT RunPostedWork(const MSG& msg)
{
    std::function<void()> work;
    {
        std::lock_guard guard(MailboxLock());
        const auto it = Mailbox().find(static_cast<unsigned long long>(msg.lParam));
        if (it == Mailbox().end())
            return 0;  // its channel is gone
        work = std::move(it->second);
        Mailbox().erase(it);
    }
    work();
    return 0;
}

std::u16string TextOf(BSTR text) { return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text)); }

const char* AnswerMethod(const std::string& requestMethod)
{
    if (requestMethod == "ConnectRequest")
        return "OnConnectResponse";
    if (requestMethod == "DisconnectRequest")
        return "OnDisconnectResponse";
    return "OnTransactionResponse";
}

constexpr char16_t kDocumentStart[] =
    u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" "
    u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
constexpr char16_t kDocumentEnd[] = u"</FDT>";

std::u16string Number(int value)
{
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

std::u16string ConnectionResponse(const char16_t* element, const std::u16string& reference, int api, int busAddress,
                                  const std::u16string& errorCode)
{
    return kDocumentStart + std::u16string(u"<") + element + u" errorCode=\"" + errorCode +
           u"\" communicationReference=\"" + reference + u"\" api=\"" + Number(api) + u"\" busAddress=\"" +
           Number(busAddress) + u"\"/>" + kDocumentEnd;
}

}  // namespace

TestChannel::TestChannel() : frameThread_(GetCurrentThreadId())
{
    static std::once_flag registered;
    std::call_once(registered, [] { platform_kernel::SetThreadMessageHandler(kPostedWork, RunPostedWork); });
}

TestChannel::~TestChannel() { Forget(); }

std::span<const InterfaceMapEntry> TestChannel::InterfaceMap()
{
    static constexpr InterfaceMapEntry map[] = {
        InterfaceEntry<TestChannel, IFdtCommunication>(),
        InterfaceEntry<TestChannel, IDispatch, IFdtCommunication>(),
    };
    return map;
}

ComPtr<IFdtCommunication> TestChannel::Create(TestChannel** self)
{
    ComObject<TestChannel>* object = nullptr;
    ComObject<TestChannel>::CreateInstance(&object);
    *self = object;
    ComPtr<IFdtCommunication> channel;
    channel.Attach(static_cast<IFdtCommunication*>(object));
    return channel;
}

std::vector<ChannelRequest> TestChannel::Requests() const
{
    std::lock_guard guard(mutex_);
    return requests_;
}

std::vector<ChannelRequest> TestChannel::RequestsOf(const std::string& method) const
{
    std::vector<ChannelRequest> matching;
    for (const ChannelRequest& request : Requests())
        if (request.method == method)
            matching.push_back(request);
    return matching;
}

std::vector<DeliveredAnswer> TestChannel::Delivered() const
{
    std::lock_guard guard(mutex_);
    return delivered_;
}

std::size_t TestChannel::HeldCount() const
{
    std::lock_guard guard(mutex_);
    return held_.size();
}

HRESULT TestChannel::DeliverHeld(std::size_t index)
{
    HeldAnswer held;
    {
        std::lock_guard guard(mutex_);
        if (index >= held_.size())
            return E_INVALIDARG;
        held = held_[index];
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return Deliver(held.requestMethod, held.invokeId, held.answer);
}

HRESULT TestChannel::Deliver(const std::string& requestMethod, const std::u16string& invokeId, const std::u16string& answer)
{
    ComPtr<IFdtCommunicationEvents> callback = callback_;
    if (callback == nullptr)
        return E_UNEXPECTED;
    ScopedBstr id(invokeId);
    ScopedBstr text(answer);
    const std::string method = AnswerMethod(requestMethod);
    HRESULT hr = S_OK;
    if (method == "OnConnectResponse")
        hr = callback->OnConnectResponse(id.Get(), text.Get());
    else if (method == "OnDisconnectResponse")
        hr = callback->OnDisconnectResponse(id.Get(), text.Get());
    else
        hr = callback->OnTransactionResponse(id.Get(), text.Get());
    std::lock_guard guard(mutex_);
    delivered_.push_back({method, invokeId, hr});
    return hr;
}

void TestChannel::Post(std::function<void()> work)
{
    unsigned long long id = 0;
    {
        std::lock_guard guard(MailboxLock());
        id = g_nextWork++;
        // The work runs only while its channel lives: the destructor takes back what is left.
        Mailbox()[id] = [this, id, work = std::move(work)] {
            {
                std::lock_guard own(mutex_);
                posted_.erase(id);
            }
            work();
        };
    }
    {
        std::lock_guard guard(mutex_);
        posted_.insert(id);
    }
    PostThreadMessage(frameThread_, kPostedWork, 0, static_cast<LPARAM>(id));
}

void TestChannel::Forget()
{
    std::set<unsigned long long> posted;
    {
        std::lock_guard guard(mutex_);
        posted.swap(posted_);
        held_.clear();
    }
    {
        std::lock_guard guard(MailboxLock());
        for (unsigned long long id : posted)
            Mailbox().erase(id);
    }
    callback_.Reset();
}

void TestChannel::Answer(const ChannelRequest& request, const ChannelReply& reply)
{
    for (const std::u16string& answer : reply.answers) {
        switch (reply.delivery) {
        case Delivery::Inline:
            Deliver(request.method, request.invokeId, answer);
            break;
        case Delivery::Posted:
            Post([this, method = request.method, id = request.invokeId, answer] { Deliver(method, id, answer); });
            break;
        case Delivery::Never: {
            std::lock_guard guard(mutex_);
            held_.push_back({request.method, request.invokeId, answer});
            break;
        }
        }
    }
}

HRESULT TestChannel::Request(const std::string& method, BSTR invokeId, BSTR protocolId, BSTR document,
                             const Responder& responder, VARIANT_BOOL* taken)
{
    ChannelRequest request{method, TextOf(invokeId), TextOf(protocolId), TextOf(document), GetCurrentThreadId()};
    {
        std::lock_guard guard(mutex_);
        requests_.push_back(request);
    }
    ChannelReply reply;
    reply.delivery = Delivery::Never;
    if (responder)
        reply = responder(request);
    if (taken != nullptr)
        *taken = reply.taken;
    if (SUCCEEDED(reply.hr) && reply.taken == VARIANT_TRUE)
        Answer(request, reply);
    return reply.hr;
}

HRESULT TestChannel::ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request,
                                    VARIANT_BOOL* started)
{
    callback_ = callback;
    return Request("ConnectRequest", invokeId, protocolId, request, onConnect, started);
}

HRESULT TestChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* started)
{
    return Request("DisconnectRequest", invokeId, nullptr, request, onDisconnect, started);
}

HRESULT TestChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* sent)
{
    return Request("TransactionRequest", invokeId, nullptr, request, onTransaction, sent);
}

HRESULT TestChannel::Abort(BSTR communicationReference)
{
    std::lock_guard guard(mutex_);
    requests_.push_back({"Abort", TextOf(communicationReference), {}, {}, GetCurrentThreadId()});
    return abortAnswer;
}

HRESULT TestChannel::GetSupportedProtocols(BSTR* protocols)
{
    if (protocols == nullptr)
        return E_POINTER;
    *protocols = SysAllocString(u"036D1499-387B-11D4-86E1-00E0987270B9");
    return S_OK;
}

std::u16string ConnectResponseDocument(const std::u16string& reference, int api, int busAddress,
                                       const std::u16string& errorCode)
{
    return ConnectionResponse(u"ConnectResponse", reference, api, busAddress, errorCode);
}

std::u16string DisconnectResponseDocument(const std::u16string& reference, int api, int busAddress,
                                          const std::u16string& errorCode)
{
    return ConnectionResponse(u"DisconnectResponse", reference, api, busAddress, errorCode);
}

std::u16string ReadResponseDocument(const std::u16string& reference, const std::u16string& bytes,
                                    const std::u16string& errorCode)
{
    return kDocumentStart + std::u16string(u"<ReadResponse errorCode=\"") + errorCode +
           u"\" communicationReference=\"" + reference + u"\"><fdt:CommunicationData byteArray=\"" + bytes +
           u"\"/></ReadResponse>" + kDocumentEnd;
}

std::u16string WriteResponseDocument(const std::u16string& reference, const std::u16string& errorCode)
{
    return kDocumentStart + std::u16string(u"<WriteResponse errorCode=\"") + errorCode +
           u"\" communicationReference=\"" + reference + u"\"/>" + kDocumentEnd;
}

std::u16string CommunicationErrorDocument(const std::u16string& errorCode, const std::u16string& descriptor)
{
    std::u16string element = u"<fdt:CommunicationError";
    if (!errorCode.empty())
        element += u" errorCode=\"" + errorCode + u"\"";
    if (!descriptor.empty())
        element += u" descriptor=\"" + descriptor + u"\"";
    return kDocumentStart + element + u"/>" + kDocumentEnd;
}

std::u16string RequestAttribute(const std::u16string& document, const std::u16string& name)
{
    std::size_t at = 0;
    while ((at = document.find(name, at)) != std::u16string::npos) {
        std::size_t i = at + name.size();
        at = i;
        while (i < document.size() && (document[i] == u' ' || document[i] == u'\t'))
            ++i;
        if (i >= document.size() || document[i] != u'=')
            continue;
        ++i;
        while (i < document.size() && (document[i] == u' ' || document[i] == u'\t'))
            ++i;
        if (i >= document.size() || document[i] != u'"')
            continue;
        const std::size_t end = document.find(u'"', i + 1);
        if (end == std::u16string::npos)
            return {};
        return document.substr(i + 1, end - i - 1);
    }
    return {};
}

}  // namespace k7140::test
