// Inside the COM runtime: the per-thread apartment state and the call that carries work
// from one apartment's thread to another's.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "platform/com/com_ptr.h"
#include "platform/system/kernel.h"

class ProxyManager;

namespace com_apartment {

class Stub;

struct Call {
    std::function<HRESULT()> work;
    HRESULT result = S_OK;
    bool done = false;  // under the kernel lock
    std::shared_ptr<platform_kernel::Waiter> caller;  // woken by the answer (null for work handed over without waiting)
    DWORD callerThread = 0;  // the thread that waits for the answer; 0 for work handed over without waiting
};

// The thread that waits for the call the calling thread serves now (the innermost one); 0
// when it serves none, or only work handed over without waiting.
DWORD ServedCallerThread();
// Whether a call the calling thread serves now, at any depth, is one that callerThread waits for.
bool ServesCallOf(DWORD callerThread);

class Apartment {
public:
    explicit Apartment(DWORD threadId)
        : threadId_(threadId), waiter(platform_kernel::CurrentWaiter())
    {
    }
    DWORD ThreadId() const { return threadId_; }

    // Under the kernel lock.
    bool closed = false;
    std::deque<std::shared_ptr<Call>> incoming;
    std::map<IUnknown*, std::shared_ptr<Stub>> exported;  // by identity of the object
    std::map<Stub*, ::ProxyManager*> imported;              // proxies living in this apartment

private:
    DWORD threadId_;

public:
    // The apartment's thread, woken by a call that comes in while it waits for its own.
    const std::shared_ptr<platform_kernel::Waiter> waiter;
};

// The calling thread's apartment; null outside CoInitialize/CoUninitialize.
std::shared_ptr<Apartment> Current();

// A new apartment for the calling thread, which gets its message queue now.
std::shared_ptr<Apartment> OpenApartment(DWORD threadId);
// On the apartment's thread: fails the calls still waiting and lets go of what it handed out.
void CloseApartment(std::shared_ptr<Apartment> apartment);

// Runs work on target's thread and answers its result. The calling thread waits and, when it
// is in an apartment itself, serves the calls that come in to it meanwhile. On target's own
// thread the work runs at once. RPC_E_DISCONNECTED when target has closed; E_OUTOFMEMORY when
// memory ran out before the call was handed over, which then never runs. A work that throws
// answers E_OUTOFMEMORY (std::bad_alloc) or RPC_E_SERVERFAULT (anything else). Once handed
// over, the call is waited for to its end.
HRESULT CallIn(const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work);

// Hands work to target's thread without waiting for it (on target's own thread it runs at
// once). Work that a closing apartment never ran is dropped.
void PostIn(const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work);

}  // namespace com_apartment
