// The requests the DTM handed the frame and that are not answered yet, in the order sent,
// each under its invokeId.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/IFdtCommunication.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "platform/system/function_boundary.h"
#include "platform/system/sync.h"

namespace k7140 {

// What a synchronous caller waits on. The caller and its request share it, so an answer that
// arrives after the caller gave up finds it still alive and leaves the caller nothing; its
// event is closed when the last of the two lets go.
// What the answer tells the caller is kept here too, for its caller alone.
struct RequestWait {
    ScopedHandle event{Made(CreateEvent(nullptr, TRUE, FALSE, nullptr))};  // manual reset
    HRESULT result = S_OK;         // what the answer's handling answered
    bool recordSucceeded = false;  // the answer reported a success for its record
    ScopedVariant data;            // the bytes of a direct read, when they arrived
    ScopedVariant value;           // an online value's record, as read or written
    std::u16string errorText;      // the failure reported for its record
    std::optional<std::u16string> communicationError;  // the answer's fdt:CommunicationError
};

struct PendingRequest {
    ScopedBstr invokeId;
    ScopedVariant requestInfo;  // VT_ERROR with the failure when it could not be copied
    std::shared_ptr<RequestWait> wait;  // null for asynchronous requests
    // A read or write of an online value: its answer, in time or late, never enters the data
    // set; only its waiter learns it.
    bool online = false;
    bool connect = false;  // a connect request
    // The frame a connect went to: a success that comes when nobody waits for it any more is
    // given back there, also once the frame has taken its communication back.
    ComPtr<IFdtCommunication> frame;
    // A connect nobody waits for any more: the connection its success would open is given back.
    bool givenUp = false;
};

class PendingRequests {
public:
    // Appends a record with copies of invokeId and info; a connect's with the frame it goes to.
    void Append(BSTR invokeId, const VARIANT& info, std::shared_ptr<RequestWait> wait, bool online = false,
                IFdtCommunication* connectFrame = nullptr);
    // Takes the first record whose invokeId matches out of the list.
    std::optional<PendingRequest> Take(BSTR invokeId);
    // Removes the first record whose invokeId matches: S_OK, or E_FAIL when none does.
    HRESULT RemovePendingRequest(BSTR invokeId);
    // The waiter of a request gave up: an answer that comes later wakes nobody.
    void ForgetWait(BSTR invokeId);
    // Every transaction's record, in order; connects stay, so that a late one is still matched.
    std::vector<PendingRequest> TakeTransactions();
    // Whether the connect of invokeId is pending and not given up.
    bool AwaitsConnect(BSTR invokeId);
    // Marks every connect not given up yet as given up; how many were.
    std::size_t GiveUpConnects();

    std::size_t Count() const { return list_.size(); }
    std::vector<std::u16string> InvokeIds() const;

private:
    std::vector<PendingRequest>::iterator Find(BSTR invokeId);

    std::vector<PendingRequest> list_;
};

}  // namespace k7140
