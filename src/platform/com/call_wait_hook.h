// For tests: hooks at the calls between apartments, on the calling thread. The wait hook runs
// at the start of every cross-apartment call, before the call is handed to the called thread;
// it may answer work to run on the called thread first, and the calling thread then waits for
// that work as for any call (serving the calls that come in to it meanwhile), so its own call
// reaches the called thread only after it. Tests use it to let something happen on a thread
// between a caller's decision and its call. The queued hook runs once the call is in the
// called apartment's incoming calls, before the called thread is told of it: tests use it to
// let the called thread take the call (from a wait of its own) before that notice; it must not
// throw, since the call may be running already. The in-flight
// hook runs once the call has been handed over, before the calling thread waits for its answer:
// tests use it to act on the calling thread while its call is on its way, as a message loop
// running in the wait would.
#pragma once

#include <functional>
#include <memory>

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

namespace com_apartment {

class Apartment;

// Asked with the called thread's id; empty work lets the call go on as it is. Not asked again
// on a thread while its hook runs, nor for the work it answered.
using CallWaitHook = std::function<std::function<HRESULT()>(DWORD calledThread)>;
// Told the called thread's id; not told again on a thread while it runs.
using CallQueuedHook = std::function<void(DWORD calledThread)>;
using CallInFlightHook = std::function<void(DWORD calledThread)>;

// An empty hook removes it.
void SetCallWaitHook(CallWaitHook hook);
void SetCallQueuedHook(CallQueuedHook hook);
void SetCallInFlightHook(CallInFlightHook hook);

// The call sites: CallIn, before it hands its call over, between queueing it and telling the
// called thread, and after.
void AtCallWait(const std::shared_ptr<Apartment>& target);
void AtCallQueued(const std::shared_ptr<Apartment>& target);
void AtCallInFlight(const std::shared_ptr<Apartment>& target);

}  // namespace com_apartment
