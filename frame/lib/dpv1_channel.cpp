#include "lib/dpv1_channel.h"

#include <algorithm>
#include <cmath>

#include "platform/automation/bstr.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/system/function_boundary.h"
#include "platform/system/system.h"

namespace frame {
namespace {

// The frame's report of a connect to a bus address where no device answers.
constexpr BYTE kNoDeviceErrorCode[] = {0x01};
constexpr BYTE kNoError[] = {0x00, 0x00, 0x00};
// What a cut or lengthened record is filled with.
constexpr BYTE kLengthenedByte = 0xEE;

// Every channel with a scheduled answer, by the thread timer that carries it.
std::mutex& TimerLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<UINT_PTR, Dpv1Channel*>& TimerOwners()
{
    static auto* owners = new std::map<UINT_PTR, Dpv1Channel*>;
    return *owners;
}

void AnswerTimerProc(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    ComPtr<IFdtCommunication> keep;
    Dpv1Channel* channel = nullptr;
    {
        std::lock_guard guard(TimerLock());
        auto found = TimerOwners().find(timer);
        if (found == TimerOwners().end())
            return;
        channel = found->second;
        TimerOwners().erase(found);
        keep = channel;  // the channel lives while its answer is delivered
    }
    channel->DeliverScheduled(timer);
}

std::u16string Text(BSTR text)
{
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

std::u16string Upper(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}

std::u16string Lower(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

// A new reference: a GUID's text without braces, 36 upper-case characters.
std::u16string NewReference()
{
    GUID guid{};
    CoCreateGuid(&guid);
    OLECHAR text[39] = {};
    StringFromGUID2(guid, text, 39);
    return std::u16string(text + 1, 36);
}

HRESULT Flag(VARIANT_BOOL* out, bool yes)
{
    *out = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

RequestKind KindOf(Dpv1Element element)
{
    switch (element) {
    case Dpv1Element::ConnectRequest: return RequestKind::Connect;
    case Dpv1Element::DisconnectRequest: return RequestKind::Disconnect;
    case Dpv1Element::WriteRequest: return RequestKind::Write;
    default: return RequestKind::Read;
    }
}

}  // namespace

// What the channel answers to one taken request, before it is sent.
struct Dpv1Channel::Prepared {
    std::optional<Outgoing> answer;
    std::optional<Connection> opens;
    bool drop = false;
};

Dpv1Channel::Dpv1Channel(std::shared_ptr<SimulatedTransmitter> transmitter, std::string schemaFolder)
    : frameThread_(std::this_thread::get_id()), transmitter_(std::move(transmitter)), checker_(std::move(schemaFolder))
{
}

Dpv1Channel::~Dpv1Channel()
{
    std::lock_guard guard(TimerLock());
    for (const auto& [timer, answer] : scheduled_) {
        TimerOwners().erase(timer);
        KillTimer(nullptr, timer);
    }
}

std::span<const InterfaceMapEntry> Dpv1Channel::InterfaceMap()
{
    using T = Dpv1Channel;
    static constexpr InterfaceMapEntry map[] = {
        InterfaceEntry<T, IFdtCommunication>(),
        InterfaceEntry<T, IDispatch, IFdtCommunication>(),
    };
    return map;
}

HRESULT CreateDpv1Channel(std::shared_ptr<SimulatedTransmitter> transmitter, ComPtr<ComObject<Dpv1Channel>>* channel)
{
    if (channel == nullptr)
        return E_POINTER;
    ComObject<Dpv1Channel>* object = nullptr;
    const HRESULT hr = ComObject<Dpv1Channel>::CreateInstance(&object, std::move(transmitter));
    if (FAILED(hr))
        return hr;
    channel->Attach(object);
    return S_OK;
}

std::size_t Dpv1Channel::Record(ChannelRequest request)
{
    request.thread = std::this_thread::get_id();
    request.tick = GetTickCount();
    std::lock_guard guard(lock_);
    requests_.push_back(std::move(request));
    return requests_.size() - 1;
}

HRESULT Dpv1Channel::Finish(std::size_t request, HRESULT result, bool taken, std::string refusal, VARIANT_BOOL* out)
{
    {
        std::lock_guard guard(lock_);
        ChannelRequest& entry = requests_[request];
        entry.result = result;
        entry.taken = taken;
        entry.refusal = std::move(refusal);
    }
    if (out != nullptr && SUCCEEDED(result))
        Flag(out, taken);
    return result;
}

bool Dpv1Channel::IsPending(std::u16string_view invokeId) const
{
    return std::find(pending_.begin(), pending_.end(), Upper(invokeId)) != pending_.end();
}

std::optional<Dpv1Request> Dpv1Channel::Admit(std::size_t request, BSTR invokeId, BSTR document,
                                              std::span<const Dpv1Element> expected, std::string* refusal)
{
    ComPtr<IXMLDOMDocument2> loaded;
    const DocumentCheck check = checker_.Check(Text(document), &loaded);
    std::optional<Dpv1Request> fields = check.Valid() ? ReadDpv1Request(loaded.Get()) : std::nullopt;
    {
        std::lock_guard guard(lock_);
        requests_[request].documentError = check.ErrorText();
        requests_[request].fields = fields;
    }
    if (!check.Valid()) {
        *refusal = "the document is invalid: " + check.ErrorText();
        return std::nullopt;
    }
    if (!fields || std::find(expected.begin(), expected.end(), fields->element) == expected.end()) {
        *refusal = std::string("the document is not a ") + ElementName(expected.front()) + " of the DP-V1 schema";
        return std::nullopt;
    }
    const std::u16string id = Text(invokeId);
    std::lock_guard guard(lock_);
    if (id.empty()) {
        *refusal = "no invokeId";
        return std::nullopt;
    }
    if (IsPending(id)) {
        *refusal = "the invokeId is pending";
        return std::nullopt;
    }
    if (fields->element != Dpv1Element::ConnectRequest && connections_.count(Upper(fields->reference)) == 0) {
        *refusal = "the reference names no open connection";
        return std::nullopt;
    }
    return fields;
}

HRESULT Dpv1Channel::ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request,
                                    VARIANT_BOOL* started)
{
    ChannelRequest entry;
    entry.method = "ConnectRequest";
    entry.invokeId = Text(invokeId);
    entry.protocolId = Text(protocolId);
    entry.document = Text(request);
    const std::size_t at = Record(std::move(entry));
    Reenter();
    if (started == nullptr)
        return Finish(at, E_POINTER, false, "no out-argument", nullptr);
    *started = VARIANT_FALSE;
    std::string refusal;
    constexpr Dpv1Element kExpected[] = {Dpv1Element::ConnectRequest};
    const auto fields = Admit(at, invokeId, request, kExpected, &refusal);
    if (!fields)
        return Finish(at, S_OK, false, refusal, started);
    if (Upper(Text(protocolId)) != kProfibusDpv1ProtocolId)
        return Finish(at, S_OK, false, "the protocol is not PROFIBUS DP/V1", started);
    if (callback == nullptr)
        return Finish(at, S_OK, false, "no callback", started);
    return Handle(at, RequestKind::Connect, *fields, invokeId, callback, started);
}

HRESULT Dpv1Channel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* started)
{
    ChannelRequest entry;
    entry.method = "DisconnectRequest";
    entry.invokeId = Text(invokeId);
    entry.document = Text(request);
    const std::size_t at = Record(std::move(entry));
    Reenter();
    if (started == nullptr)
        return Finish(at, E_POINTER, false, "no out-argument", nullptr);
    *started = VARIANT_FALSE;
    std::string refusal;
    constexpr Dpv1Element kExpected[] = {Dpv1Element::DisconnectRequest};
    const auto fields = Admit(at, invokeId, request, kExpected, &refusal);
    if (!fields)
        return Finish(at, S_OK, false, refusal, started);
    return Handle(at, RequestKind::Disconnect, *fields, invokeId, nullptr, started);
}

HRESULT Dpv1Channel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* sent)
{
    ChannelRequest entry;
    entry.method = "TransactionRequest";
    entry.invokeId = Text(invokeId);
    entry.document = Text(request);
    const std::size_t at = Record(std::move(entry));
    Reenter();
    if (sent == nullptr)
        return Finish(at, E_POINTER, false, "no out-argument", nullptr);
    *sent = VARIANT_FALSE;
    constexpr Dpv1Element kExpected[] = {Dpv1Element::ReadRequest, Dpv1Element::WriteRequest};
    std::string refusal;
    const auto fields = Admit(at, invokeId, request, kExpected, &refusal);
    if (!fields)
        return Finish(at, S_OK, false, refusal, sent);
    return Handle(at, KindOf(fields->element), *fields, invokeId, nullptr, sent);
}

HRESULT Dpv1Channel::Handle(std::size_t request, RequestKind kind, const Dpv1Request& fields, BSTR invokeId,
                            IFdtCommunicationEvents* callback, VARIANT_BOOL* out)
{
    std::optional<ChannelFault> fault;
    {
        std::lock_guard guard(lock_);
        fault = faults_.Take(kind, fields.slot, fields.index);
    }
    if (fault && fault->call == CallOutcome::Refused)
        return Finish(request, S_OK, false, "refused as told", out);
    if (fault && fault->call == CallOutcome::Failed)
        return Finish(request, E_FAIL, false, "failed as told", out);

    Delivery delivery = fault && fault->delivery ? *fault->delivery : Delivery::Posted;
    DWORD lateMs = fault ? fault->lateMs : 0;
    bool wireTime = false;
    {
        std::lock_guard guard(lock_);
        wireTime = wireTime_;
    }
    if (wireTime && delivery == Delivery::Posted) {
        std::size_t bytes = fields.data.size();
        if (kind == RequestKind::Read)
            bytes = transmitter_->Read(fields.slot, fields.index).data.size();
        delivery = Delivery::Late;
        lateMs = static_cast<DWORD>(std::ceil(ModelledWireTimeMs(bytes)));
    }
    Prepared prepared = Prepare(request, kind, fields, fault ? &*fault : nullptr, callback);
    {
        std::lock_guard guard(lock_);
        ChannelRequest& entry = requests_[request];
        entry.delivery = delivery;
        entry.answer = fault ? fault->answer : AnswerChange::None;
        entry.dropped = prepared.drop;
        if (prepared.opens)
            connections_[Upper(prepared.opens->reference)] = *prepared.opens;
        if (prepared.answer && !prepared.drop)
            pending_.push_back(Upper(Text(invokeId)));
    }
    Finish(request, S_OK, true, {}, out);
    if (prepared.drop) {
        const std::u16string reference =
            kind == RequestKind::Connect ? std::u16string() : fields.reference;
        Drop(request, reference);
        return S_OK;
    }
    if (prepared.answer)
        Send(std::move(*prepared.answer), delivery, lateMs);
    return S_OK;
}

double ModelledWireTimeMs(std::size_t recordBytes)
{
    constexpr double kBitsPerMs = 31.25;
    constexpr std::size_t kTelegramBytes = 15;
    return static_cast<double>((2 * kTelegramBytes + recordBytes) * 8) / kBitsPerMs;
}

void Dpv1Channel::ModelWireTime(bool on)
{
    std::lock_guard guard(lock_);
    wireTime_ = on;
}

Dpv1Channel::Prepared Dpv1Channel::Prepare(std::size_t request, RequestKind kind, const Dpv1Request& fields,
                                           const ChannelFault* fault, IFdtCommunicationEvents* callback)
{
    Prepared prepared;
    Outgoing answer;
    answer.request = request;
    {
        std::lock_guard guard(lock_);
        answer.invokeId = requests_[request].invokeId;
        if (kind != RequestKind::Connect) {
            const Connection& connection = connections_.at(Upper(fields.reference));
            answer.callback = connection.callback;
            answer.connection = connection.reference;
        }
    }
    if (fault != nullptr && fault->drop) {
        prepared.drop = true;
        return prepared;
    }
    const AnswerChange change = fault != nullptr ? fault->answer : AnswerChange::None;
    std::vector<BYTE> errorCode(std::begin(kNoError), std::end(kNoError));
    if (change == AnswerChange::ErrorCode)
        errorCode = fault->errorCode;

    std::u16string reference = answer.connection;
    Dpv1Element element = Dpv1Element::ReadResponse;
    std::vector<BYTE> data;
    bool noDevice = false;
    switch (kind) {
    case RequestKind::Connect:
        answer.method = "OnConnectResponse";
        answer.callback = callback;
        element = Dpv1Element::ConnectResponse;
        noDevice = fields.busAddress != transmitter_->StationAddress();
        if (!noDevice && change != AnswerChange::ErrorCode && change != AnswerChange::CommunicationError) {
            reference = NewReference();
            answer.connection = reference;
            prepared.opens = Connection{reference, callback, fields.api, fields.busAddress};
        }
        break;
    case RequestKind::Disconnect:
        answer.method = "OnDisconnectResponse";
        element = Dpv1Element::DisconnectResponse;
        answer.closesConnection = change != AnswerChange::ErrorCode && change != AnswerChange::CommunicationError;
        break;
    default: {
        answer.method = "OnTransactionResponse";
        element = kind == RequestKind::Write ? Dpv1Element::WriteResponse : Dpv1Element::ReadResponse;
        if (change == AnswerChange::ErrorCode || change == AnswerChange::CommunicationError)
            break;  // the device never sees the request
        const DeviceAnswer device = kind == RequestKind::Write ? transmitter_->Write(fields.slot, fields.index, fields.data)
                                                               : transmitter_->Read(fields.slot, fields.index);
        errorCode = device.errorCode;
        data = device.data;
        if (change == AnswerChange::CutRecord)
            data.resize(data.size() > fault->byteCount ? data.size() - fault->byteCount : 0);
        if (change == AnswerChange::LengthenRecord)
            data.insert(data.end(), fault->byteCount, kLengthenedByte);
    }
    }

    if (change == AnswerChange::ReferenceOtherCase)
        reference = Lower(reference);
    else if (change == AnswerChange::OtherReference)
        reference = NewReference();
    if (change == AnswerChange::OtherElement) {
        switch (element) {
        case Dpv1Element::ConnectResponse: element = Dpv1Element::DisconnectResponse; break;
        case Dpv1Element::DisconnectResponse: element = Dpv1Element::ConnectResponse; break;
        case Dpv1Element::ReadResponse: element = Dpv1Element::WriteResponse; break;
        default: element = Dpv1Element::ReadResponse; break;
        }
    }

    answer.element = noDevice || change == AnswerChange::CommunicationError ? Dpv1Element::CommunicationError : element;
    if (noDevice) {
        const std::string text = "No device answers at bus address " + std::to_string(fields.busAddress);
        answer.document = CommunicationErrorDocument(kNoDeviceErrorCode, Utf8ToWide(text));
    } else if (change == AnswerChange::CommunicationError) {
        const std::vector<BYTE> code = fault->errorCode.empty() ? std::vector<BYTE>{0x0A} : fault->errorCode;
        answer.document = CommunicationErrorDocument(code, u"Timeout");
    } else if (change == AnswerChange::NotXml) {
        answer.element.reset();
        answer.document = u"The channel lost this answer <";
    } else {
        switch (element) {
        case Dpv1Element::ConnectResponse:
            answer.document = ConnectResponseDocument(errorCode, reference, fields.api, fields.busAddress);
            break;
        case Dpv1Element::DisconnectResponse:
            answer.document = DisconnectResponseDocument(errorCode, reference, fields.api, fields.busAddress);
            break;
        case Dpv1Element::WriteResponse:
            answer.document = WriteResponseDocument(errorCode, reference);
            break;
        default:
            answer.document = ReadResponseDocument(errorCode, reference, data);
        }
    }
    prepared.answer = std::move(answer);
    return prepared;
}

void Dpv1Channel::Send(Outgoing answer, Delivery delivery, DWORD lateMs)
{
    switch (delivery) {
    case Delivery::Never:
        return;
    case Delivery::Inline:
        Deliver(std::move(answer));
        return;
    case Delivery::Twice: {
        Outgoing again = answer;
        again.closesConnection = false;
        Send(std::move(answer), Delivery::Posted, 0);
        Send(std::move(again), Delivery::Posted, 0);
        return;
    }
    case Delivery::Held: {
        std::lock_guard guard(lock_);
        held_.push_back(std::move(answer));
        return;
    }
    case Delivery::Posted:
    case Delivery::Late:
        break;
    }
    std::lock_guard timers(TimerLock());
    // An answer that could not be scheduled fails its request, under the method's boundary.
    const UINT_PTR timer = Made(SetTimer(nullptr, 0, delivery == Delivery::Late ? lateMs : 0, AnswerTimerProc));
    TimerOwners()[timer] = this;
    std::lock_guard guard(lock_);
    scheduled_.emplace(timer, std::move(answer));
}

void Dpv1Channel::DeliverScheduled(UINT_PTR timer)
{
    std::optional<Outgoing> answer;
    {
        std::lock_guard guard(lock_);
        auto found = scheduled_.find(timer);
        if (found == scheduled_.end())
            return;
        answer = std::move(found->second);
        scheduled_.erase(found);
    }
    // The answer comes when the bus gives it, not at a point of the frame's own work.
    const std::shared_ptr<ReentrantFrame> reentrancy = reentrancy_;
    if (reentrancy)
        reentrancy->BeginAnswer();
    Deliver(std::move(*answer));
    if (reentrancy)
        reentrancy->EndAnswer();
}

void Dpv1Channel::Deliver(Outgoing answer)
{
    ChannelAnswer entry;
    entry.method = answer.method;
    entry.request = answer.request;
    entry.invokeId = answer.invokeId;
    entry.document = answer.document;
    entry.element = answer.element;
    entry.documentError = checker_.Check(answer.document).ErrorText();
    entry.thread = std::this_thread::get_id();
    {
        std::lock_guard guard(lock_);
        std::erase(pending_, Upper(answer.invokeId));
    }
    // The callback may call the channel again; no lock is held while it runs.
    ScopedBstr id(answer.invokeId);
    ScopedBstr document(answer.document);
    HRESULT result = E_POINTER;
    if (answer.callback) {
        if (answer.method == "OnConnectResponse")
            result = answer.callback->OnConnectResponse(id.Get(), document.Get());
        else if (answer.method == "OnDisconnectResponse")
            result = answer.callback->OnDisconnectResponse(id.Get(), document.Get());
        else if (answer.method == "OnAbort")
            result = answer.callback->OnAbort(id.Get());
        else
            result = answer.callback->OnTransactionResponse(id.Get(), document.Get());
    }
    entry.callbackResult = result;
    {
        std::lock_guard guard(lock_);
        answers_.push_back(std::move(entry));
    }
    if (answer.closesConnection)
        Close(answer.connection);
}

void Dpv1Channel::Close(const std::u16string& reference)
{
    ComPtr<IFdtCommunicationEvents> callback;  // released after the lock
    std::lock_guard guard(lock_);
    auto found = connections_.find(Upper(reference));
    if (found != connections_.end()) {
        callback = std::move(found->second.callback);
        connections_.erase(found);
    }
}

void Dpv1Channel::CancelAnswersOf(const std::u16string& reference)
{
    std::vector<Outgoing> cancelled;
    std::lock_guard timers(TimerLock());
    std::lock_guard guard(lock_);
    const auto ofTheConnection = [&](const Outgoing& answer) {
        return !reference.empty() && Upper(answer.connection) == Upper(reference);
    };
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (ofTheConnection(it->second)) {
            TimerOwners().erase(it->first);
            KillTimer(nullptr, it->first);
            std::erase(pending_, Upper(it->second.invokeId));
            cancelled.push_back(std::move(it->second));
            it = scheduled_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = held_.begin(); it != held_.end();) {
        if (ofTheConnection(*it)) {
            std::erase(pending_, Upper(it->invokeId));
            cancelled.push_back(std::move(*it));
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

void Dpv1Channel::Drop(std::size_t request, const std::u16string& reference)
{
    Connection connection;
    {
        std::lock_guard guard(lock_);
        auto found = connections_.find(Upper(reference));
        if (found == connections_.end())
            return;
        connection = std::move(found->second);
        connections_.erase(found);
    }
    CancelAnswersOf(connection.reference);
    Outgoing abort;
    abort.method = "OnAbort";
    abort.request = request;
    abort.invokeId = connection.reference;
    abort.callback = std::move(connection.callback);
    Send(std::move(abort), Delivery::Posted, 0);
}

void Dpv1Channel::DropConnections()
{
    for (const std::u16string& reference : OpenConnections())
        Drop(kNoRequest, reference);
}

HRESULT Dpv1Channel::Abort(BSTR communicationReference)
{
    ChannelRequest entry;
    entry.method = "Abort";
    entry.document = Text(communicationReference);
    const std::size_t at = Record(std::move(entry));
    bool open = false;
    {
        std::lock_guard guard(lock_);
        open = connections_.count(Upper(Text(communicationReference))) != 0;
    }
    CancelAnswersOf(Text(communicationReference));
    Close(Text(communicationReference));
    return Finish(at, S_OK, open, open ? "" : "the reference names no open connection", nullptr);
}

HRESULT Dpv1Channel::GetSupportedProtocols(BSTR* protocols)
{
    if (protocols == nullptr)
        return E_POINTER;
    *protocols = SysAllocString(kProfibusDpv1ProtocolId);
    return *protocols == nullptr ? E_OUTOFMEMORY : S_OK;
}

void Dpv1Channel::AddFault(ChannelFault fault)
{
    std::lock_guard guard(lock_);
    faults_.Add(std::move(fault));
}

void Dpv1Channel::ClearFaults()
{
    std::lock_guard guard(lock_);
    faults_.Clear();
}

std::vector<ChannelRequest> Dpv1Channel::Requests() const
{
    std::lock_guard guard(lock_);
    return requests_;
}

std::vector<ChannelAnswer> Dpv1Channel::Answers() const
{
    std::lock_guard guard(lock_);
    return answers_;
}

std::vector<std::u16string> Dpv1Channel::OpenConnections() const
{
    std::lock_guard guard(lock_);
    std::vector<std::u16string> references;
    for (const auto& [key, connection] : connections_)
        references.push_back(connection.reference);
    return references;
}

std::size_t Dpv1Channel::PendingInvokeIds() const
{
    std::lock_guard guard(lock_);
    return pending_.size();
}

std::vector<ChannelRequest> Dpv1Channel::PendingRequests() const
{
    std::lock_guard guard(lock_);
    std::vector<ChannelRequest> pending;
    for (const std::u16string& invokeId : pending_) {
        // An invokeId may come again once answered: the pending one is its latest request.
        const auto found = std::find_if(requests_.rbegin(), requests_.rend(),
                                        [&](const ChannelRequest& request) { return Upper(request.invokeId) == invokeId; });
        if (found != requests_.rend())
            pending.push_back(*found);
    }
    return pending;
}

std::size_t Dpv1Channel::ScheduledAnswers() const
{
    std::lock_guard guard(lock_);
    return scheduled_.size();
}

std::size_t Dpv1Channel::HeldAnswers() const
{
    std::lock_guard guard(lock_);
    return held_.size();
}

std::size_t Dpv1Channel::LetHeldAnswersGo()
{
    std::vector<Outgoing> held;
    {
        std::lock_guard guard(lock_);
        held.swap(held_);
    }
    for (Outgoing& answer : held)
        Send(std::move(answer), Delivery::Posted, 0);
    return held.size();
}

void Dpv1Channel::CloseAll()
{
    std::map<UINT_PTR, Outgoing> scheduled;
    std::map<std::u16string, Connection> connections;
    std::vector<Outgoing> held;
    {
        std::lock_guard timers(TimerLock());
        std::lock_guard guard(lock_);
        for (const auto& [timer, answer] : scheduled_) {
            TimerOwners().erase(timer);
            KillTimer(nullptr, timer);
        }
        scheduled.swap(scheduled_);
        connections.swap(connections_);
        held.swap(held_);
        pending_.clear();
    }
    // The callbacks go here, outside the locks: a DTM's last release may call back.
}

void Dpv1Channel::Reenter()
{
    if (const std::shared_ptr<ReentrantFrame> reentrancy = reentrancy_)
        reentrancy->Enter(Callback::Communication);
}

}  // namespace frame
