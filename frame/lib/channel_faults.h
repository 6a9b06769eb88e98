// What the frame's DP-V1 channel can be told to do wrong, for the next requests of a kind
// (optionally only those of one slot and index): deliver the answer at another time or not
// at all, change the answer, refuse or fail the call, or drop the connection.
#pragma once

#include <optional>
#include <vector>

#include "platform/com/wintypes.h"

namespace frame {

enum class RequestKind {
    Connect,
    Disconnect,
    Read,
    Write,
    Transaction,  // a read or a write
};

// When an answer reaches the DTM's callback.
enum class Delivery {
    Posted,  // through the frame thread's queue, after the request call returned
    Inline,  // inside the request call
    Late,    // through the queue, after a number of milliseconds
    Held,    // kept until the channel is told to let its held answers go (a test's "late" that
             // comes after the DTM has given up, however the threads run), then posted
    Never,
    Twice,   // posted, and the same answer once more after it
};

enum class AnswerChange {
    None,
    ErrorCode,           // the given error code; the device does not carry the request out
    CutRecord,           // a read's data lacks its last bytes
    LengthenRecord,      // a read's data has bytes more
    CommunicationError,  // fdt:CommunicationError in place of the response
    ReferenceOtherCase,  // the connection's reference in lower case
    OtherReference,      // a reference of no connection
    OtherElement,        // the other response element (WriteResponse for a read, ...)
    NotXml,              // a text that is no XML document
};

enum class CallOutcome {
    Taken,
    Refused,  // S_OK with FALSE
    Failed,   // E_FAIL
};

struct ChannelFault {
    explicit ChannelFault(RequestKind requestKind) : kind(requestKind) {}

    // The fault applies to this many requests, and only to those at this slot and index.
    ChannelFault& Times(int n) { count = n; return *this; }
    ChannelFault& At(BYTE atSlot, BYTE atIndex) { slot = atSlot; index = atIndex; return *this; }
    ChannelFault& Deliver(Delivery how, DWORD afterMs = 0) { delivery = how; lateMs = afterMs; return *this; }
    ChannelFault& Answer(AnswerChange change) { answer = change; return *this; }
    ChannelFault& AnswerError(std::vector<BYTE> code) { answer = AnswerChange::ErrorCode; errorCode = std::move(code); return *this; }
    ChannelFault& ChangeLength(AnswerChange change, std::size_t bytes) { answer = change; byteCount = bytes; return *this; }
    ChannelFault& Call(CallOutcome outcome) { call = outcome; return *this; }
    ChannelFault& DropConnection() { drop = true; return *this; }

    bool Matches(RequestKind requestKind, BYTE requestSlot, BYTE requestIndex) const;

    RequestKind kind;
    int count = 1;
    std::optional<BYTE> slot;
    std::optional<BYTE> index;
    std::optional<Delivery> delivery;
    DWORD lateMs = 0;
    AnswerChange answer = AnswerChange::None;
    std::vector<BYTE> errorCode;
    std::size_t byteCount = 1;
    CallOutcome call = CallOutcome::Taken;
    bool drop = false;  // the request is taken and dropped with its connection: OnAbort posted
};

// The faults still to come, first matching first.
class FaultPlan {
public:
    void Add(ChannelFault fault) { faults_.push_back(std::move(fault)); }
    void Clear() { faults_.clear(); }
    bool Empty() const { return faults_.empty(); }
    // The fault for this request, if any; it is used up once its count is.
    std::optional<ChannelFault> Take(RequestKind kind, BYTE slot = 0, BYTE index = 0);

private:
    std::vector<ChannelFault> faults_;
};

}  // namespace frame
