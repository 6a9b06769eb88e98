// The frame's PROFIBUS DP-V1 channel, as an FDT 1.2 DP-V1 communication DTM offers it to a
// device DTM, with the simulated transmitter behind it.
//
// Every request is checked against the frame's schema folder and recorded with its fields,
// its outcome, its thread and how it was answered. The channel refuses (S_OK with FALSE) an
// invalid document, a document that is not the request the call carries, a protocol other
// than PROFIBUS DP/V1, an invokeId still pending, and a reference that names no open
// connection. A connect to the transmitter's bus address opens a connection under a new
// reference (a GUID's 36 upper-case characters) and keeps the connect's callback for all of
// the connection's answers; a connect to another address is answered with
// fdt:CommunicationError. A disconnect is answered, then the connection closes. Abort closes
// a connection without a word.
//
// Answers are posted by default: they reach the callback on the frame's thread when it
// dispatches its messages, after the request call has returned (a thread timer carries each).
// The faults of channel_faults.h change that for chosen requests.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/IFdtCommunication.h"
#include "lib/channel_faults.h"
#include "lib/document_checker.h"
#include "lib/dpv1_documents.h"
#include "lib/reentrant_frame.h"
#include "lib/simulated_transmitter.h"
#include "platform/com/com_object.h"

namespace frame {

// One call of the channel and what became of it.
struct ChannelRequest {
    std::string method;  // "ConnectRequest", "DisconnectRequest", "TransactionRequest", "Abort"
    std::u16string invokeId;
    std::u16string protocolId;
    std::u16string document;     // for Abort: the reference it names
    std::string documentError;   // why the document failed the frame's check; empty when it passed
    std::optional<Dpv1Request> fields;
    HRESULT result = S_OK;
    bool taken = false;
    std::string refusal;         // why it was refused or failed; empty when taken
    std::thread::id thread;
    DWORD tick = 0;              // GetTickCount when the request came
    Delivery delivery = Delivery::Posted;
    AnswerChange answer = AnswerChange::None;
    bool dropped = false;        // taken and dropped with its connection
};

inline constexpr std::size_t kNoRequest = static_cast<std::size_t>(-1);

// The time a PA bus (MBP, 31,250 bit/s, 8 bits a byte) takes for one DP-V1 exchange of an
// n-byte record: the 15-byte request telegram and the response of 15 bytes and the record.
double ModelledWireTimeMs(std::size_t recordBytes);

// One call of a DTM's callback.
struct ChannelAnswer {
    std::string method;           // "OnConnectResponse", ..., "OnAbort"
    std::size_t request = 0;      // index of the request it answers; for OnAbort the one that dropped
                                  // the connection, or kNoRequest when the frame dropped them all
    std::u16string invokeId;      // for OnAbort: the reference
    std::u16string document;
    std::optional<Dpv1Element> element;  // the element the document answers with; none for OnAbort and no XML
    std::string documentError;    // the answer's own check against the schema folder
    HRESULT callbackResult = S_OK;
    std::thread::id thread;
};

class Dpv1Channel : public ComObjectRoot, public DispatchImpl<IFdtCommunication> {
public:
    explicit Dpv1Channel(std::shared_ptr<SimulatedTransmitter> transmitter, std::string schemaFolder = SchemaDirectory());
    ~Dpv1Channel() override;

    static std::span<const InterfaceMapEntry> InterfaceMap();

    // IFdtCommunication
    HRESULT ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* started) override;
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* started) override;
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* sent) override;
    HRESULT Abort(BSTR communicationReference) override;
    HRESULT GetSupportedProtocols(BSTR* protocols) override;

    SimulatedTransmitter& Transmitter() const { return *transmitter_; }
    std::thread::id FrameThread() const { return frameThread_; }

    // For tests: the frame's message loop at each request (dispatching or hostile mode).
    void SetReentrancy(std::shared_ptr<ReentrantFrame> reentrancy) { reentrancy_ = std::move(reentrancy); }

    void AddFault(ChannelFault fault);
    void ClearFaults();
    // With the wire-time model on (it is off at first), every posted answer comes after the
    // modelled wire time of its exchange.
    void ModelWireTime(bool on);

    std::vector<ChannelRequest> Requests() const;
    std::vector<ChannelAnswer> Answers() const;
    std::vector<std::u16string> OpenConnections() const;
    std::size_t PendingInvokeIds() const;
    // The taken requests whose answers have not yet been delivered (those PendingInvokeIds counts).
    std::vector<ChannelRequest> PendingRequests() const;
    std::size_t ScheduledAnswers() const;
    // Answers kept by Delivery::Held; LetHeldAnswersGo posts them, in the order they were kept,
    // and tells how many.
    std::size_t HeldAnswers() const;
    std::size_t LetHeldAnswersGo();

    // Drops every open connection as a broken bus would: each callback gets OnAbort with its
    // reference, posted. Answers not yet delivered are dropped.
    void DropConnections();
    // Forgets every connection, callback and undelivered answer without telling anyone: the
    // frame's end of a session.
    void CloseAll();

    // Delivers one scheduled answer; the thread timer's procedure calls it.
    void DeliverScheduled(UINT_PTR timer);

private:
    void Reenter();

    struct Connection {
        std::u16string reference;
        ComPtr<IFdtCommunicationEvents> callback;
        BYTE api = 0;
        BYTE busAddress = 0;
    };
    struct Outgoing {
        std::string method;
        std::size_t request = 0;
        std::u16string invokeId;
        std::u16string document;
        std::optional<Dpv1Element> element;
        ComPtr<IFdtCommunicationEvents> callback;
        std::u16string connection;      // the connection the answer belongs to; empty for a refused connect
        bool closesConnection = false;  // a disconnect's answer: the connection closes once it is delivered
    };
    struct Prepared;

    // The common first steps of the three requests: the record, the document's check and the
    // refusals. Nothing when the request is refused; the record is then complete.
    std::optional<Dpv1Request> Admit(std::size_t request, BSTR invokeId, BSTR document,
                                     std::span<const Dpv1Element> expected, std::string* refusal);
    HRESULT Finish(std::size_t request, HRESULT result, bool taken, std::string refusal, VARIANT_BOOL* out);
    HRESULT Handle(std::size_t request, RequestKind kind, const Dpv1Request& fields, BSTR invokeId,
                   IFdtCommunicationEvents* callback, VARIANT_BOOL* out);
    Prepared Prepare(std::size_t request, RequestKind kind, const Dpv1Request& fields, const ChannelFault* fault,
                     IFdtCommunicationEvents* callback);
    void Send(Outgoing answer, Delivery delivery, DWORD lateMs);
    void Deliver(Outgoing answer);
    void Drop(std::size_t request, const std::u16string& reference);
    void CancelAnswersOf(const std::u16string& reference);
    void Close(const std::u16string& reference);
    bool IsPending(std::u16string_view invokeId) const;
    std::size_t Record(ChannelRequest request);

    const std::thread::id frameThread_;
    std::shared_ptr<ReentrantFrame> reentrancy_;
    std::shared_ptr<SimulatedTransmitter> transmitter_;
    DocumentChecker checker_;

    mutable std::mutex lock_;
    FaultPlan faults_;
    bool wireTime_ = false;
    std::vector<ChannelRequest> requests_;
    std::vector<ChannelAnswer> answers_;
    std::map<std::u16string, Connection> connections_;  // by upper-case reference
    std::vector<std::u16string> pending_;               // upper-case invokeIds taken and not yet answered
    std::map<UINT_PTR, Outgoing> scheduled_;            // by thread timer
    std::vector<Outgoing> held_;                        // Delivery::Held, oldest first
};

// Makes a channel for the transmitter; the caller keeps the object's one reference.
HRESULT CreateDpv1Channel(std::shared_ptr<SimulatedTransmitter> transmitter, ComPtr<ComObject<Dpv1Channel>>* channel);

}  // namespace frame
