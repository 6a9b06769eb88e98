// For tests: a hook at the start of every cross-apartment call, on the calling thread, before
// the call is handed to the called thread. A hook may answer work to run on the called thread
// first; the calling thread then waits for that work as for any call (serving the calls that
// come in to it meanwhile), so its own call reaches the called thread only after it. Tests use
// it to let something happen on a thread between a caller's decision and its call.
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

// An empty hook removes it.
void SetCallWaitHook(CallWaitHook hook);

// The call site: CallIn, before it hands its call over.
void AtCallWait(const std::shared_ptr<Apartment>& target);

}  // namespace com_apartment
