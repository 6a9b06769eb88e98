#include "platform/com/apartment.h"

#include <algorithm>
#include <new>

#include "platform/com/apartment_internal.h"
#include "platform/com/call_wait_hook.h"
#include "platform/com/com_boundary.h"
#include "platform/com/marshal_internal.h"
#include "platform/system/kernel.h"
#include "platform/system/system.h"

namespace com_apartment {
namespace {

// The thread message that tells an apartment's thread that a call waits for it; it is
// dispatched like any message, so a thread serves calls wherever it dispatches.
constexpr UINT kCallWaiting = 0xC1A0;

void Complete(const std::shared_ptr<Call>& call, HRESULT result)
{
    std::lock_guard guard(platform_kernel::Lock());
    call->result = result;
    call->done = true;
    if (call->caller != nullptr)
        call->caller->WakeFor(platform_kernel::kWakeOnCalls);
}

// Takes the next call waiting for the calling thread's apartment, if any.
std::shared_ptr<Call> TakeIncoming(Apartment& apartment)
{
    std::lock_guard guard(platform_kernel::Lock());
    if (apartment.incoming.empty())
        return nullptr;
    auto call = std::move(apartment.incoming.front());
    apartment.incoming.pop_front();
    return call;
}

// A call this thread serves, listed for its time in a chain from the innermost call out. The
// entries live in the frames of Serve, so that listing a call allocates nothing: a thread's
// first served call, or one served deeper than any before, is served whatever memory is left
// (work handed over without waiting could not be told it was dropped).
class ServedCall {
public:
    explicit ServedCall(DWORD callerThread) : callerThread_(callerThread), outer_(innermost) { innermost = this; }
    ~ServedCall() { innermost = outer_; }
    ServedCall(const ServedCall&) = delete;
    ServedCall& operator=(const ServedCall&) = delete;

    // The innermost call this thread serves; null when it serves none.
    static thread_local const ServedCall* innermost;

    DWORD CallerThread() const { return callerThread_; }
    const ServedCall* Outer() const { return outer_; }

private:
    DWORD callerThread_;
    const ServedCall* outer_;
};
thread_local const ServedCall* ServedCall::innermost = nullptr;

// A call is answered whatever its work does: its caller waits for the answer, and no exception
// crosses to another apartment, nor out of a wait that serves calls while its own call is out
// (its caller would leave with that call still running). As COM's stubs answer a server's fault:
// memory that ran out is the caller's E_OUTOFMEMORY, any other exception its RPC_E_SERVERFAULT.
// The last guard for objects whose methods lack a boundary of their own.
void Serve(const std::shared_ptr<Call>& call)
{
    HRESULT result = S_OK;
    {
        const ServedCall served(call->callerThread);
        result = ComBoundaryAnswering(E_OUTOFMEMORY, RPC_E_SERVERFAULT, [&call] { return call->work(); });
    }
    Complete(call, result);
}

// Takes call back from target's incoming calls; false when target took it already (it runs,
// or ran, as if posted).
bool Withdraw(Apartment& target, const std::shared_ptr<Call>& call)
{
    std::lock_guard guard(platform_kernel::Lock());
    return std::erase(target.incoming, call) != 0;
}

// Tells target's thread that a call waits: false when it cannot be told (the call may stay
// for it none the less); an exception when memory ran out, with the call still enqueued.
bool Notify(const Apartment& target) { return PostThreadMessage(target.ThreadId(), kCallWaiting, 0, 0) != FALSE; }

// Puts work into target's incoming calls, answered to `caller` (null for work handed over
// without waiting); null when target has closed. Where memory runs out it throws with nothing
// queued.
std::shared_ptr<Call> Enqueue(Apartment& target, std::function<HRESULT()> work, DWORD callerThread = 0,
                              std::shared_ptr<platform_kernel::Waiter> caller = nullptr)
{
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    call->callerThread = callerThread;
    call->caller = std::move(caller);
    std::lock_guard guard(platform_kernel::Lock());
    if (target.closed)
        return nullptr;
    target.incoming.push_back(call);
    target.waiter->WakeFor(platform_kernel::kWakeOnCalls);
    return call;
}

// The calling thread's wait for the answer to its call, on its waiter (the call's caller): it
// sleeps until the answer comes or a call comes in to its own apartment, which it serves
// meanwhile. It allocates nothing and lets no exception out: its call may run till it ends.
HRESULT WaitForCallAnswer(const std::shared_ptr<Apartment>& self, const std::shared_ptr<Call>& call)
{
    std::unique_lock guard(platform_kernel::Lock());
    while (!call->done) {
        if (self != nullptr && !self->incoming.empty()) {
            auto incoming = std::move(self->incoming.front());
            self->incoming.pop_front();
            guard.unlock();
            Serve(incoming);
            guard.lock();
            continue;
        }
        call->caller->Sleep(guard, platform_kernel::Clock::time_point::max(), platform_kernel::kWakeOnCalls);
    }
    return call->result;
}

LRESULT OnCallWaiting(const MSG&)
{
    if (auto apartment = Current())
        if (auto call = TakeIncoming(*apartment))
            Serve(call);
    return 0;
}

const bool g_registered = [] {
    platform_kernel::SetThreadMessageHandler(kCallWaiting, OnCallWaiting);
    return true;
}();

}  // namespace

std::shared_ptr<Apartment> OpenApartment(DWORD threadId)
{
    platform_kernel::EnsureCurrentThreadQueue();
    return std::make_shared<Apartment>(threadId);
}

void CloseApartment(std::shared_ptr<Apartment> apartment)
{
    std::deque<std::shared_ptr<Call>> pending;
    {
        std::lock_guard guard(platform_kernel::Lock());
        apartment->closed = true;
        pending.swap(apartment->incoming);
    }
    for (const auto& call : pending)
        Complete(call, RPC_E_DISCONNECTED);
    DisconnectAll(*apartment);
}

HRESULT CallIn(const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work)
{
    if (target == nullptr)
        return E_UNEXPECTED;
    const std::shared_ptr<Apartment> self = Current();
    if (target == self)
        return work();
    AtCallWait(target);
    // Whatever the wait needs is made before the call is queued (a thread's waiter is made on
    // its first wait): once the target may take the call, its caller waits for the answer, as
    // the call's work refers to this frame.
    std::shared_ptr<Call> call;
    try {
        call = Enqueue(*target, std::move(work), GetCurrentThreadId(), platform_kernel::CurrentWaiter());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (call == nullptr)
        return RPC_E_DISCONNECTED;
    AtCallQueued(target);
    bool notified = false;
    bool outOfMemory = false;
    try {
        notified = Notify(*target);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (!notified) {
        // Withdrawn only while nobody took it: a call the target took already (served from
        // its own wait, or failed by its close) is waited for, since its work refers to this
        // frame.
        if (Withdraw(*target, call))
            return outOfMemory ? E_OUTOFMEMORY : RPC_E_DISCONNECTED;
    } else {
        AtCallInFlight(target);
    }
    return WaitForCallAnswer(self, call);
}

DWORD ServedCallerThread()
{
    const ServedCall* innermost = ServedCall::innermost;
    return innermost != nullptr ? innermost->CallerThread() : 0;
}

bool ServesCallOf(DWORD callerThread)
{
    if (callerThread == 0)
        return false;
    for (const ServedCall* served = ServedCall::innermost; served != nullptr; served = served->Outer())
        if (served->CallerThread() == callerThread)
            return true;
    return false;
}

void PostIn(const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work)
{
    if (target == nullptr)
        return;
    if (target == Current()) {
        work();
        return;
    }
    const auto call = Enqueue(*target, std::move(work));
    if (call == nullptr)
        return;
    try {
        Notify(*target);
    } catch (const std::bad_alloc&) {
        // Work that leaves with the exception is not run later; work taken already runs.
        if (Withdraw(*target, call))
            throw;
    }
}

}  // namespace com_apartment

namespace {

// The per-thread COM state: how often the thread joined, and its apartment from the first
// CoInitialize to the CoUninitialize that balances it (or to the thread's end).
struct ThreadComState {
    ULONG joins = 0;
    std::shared_ptr<com_apartment::Apartment> apartment;

    ~ThreadComState()
    {
        if (apartment != nullptr)
            com_apartment::CloseApartment(std::move(apartment));
    }
};
thread_local ThreadComState t_comState;

}  // namespace

std::shared_ptr<com_apartment::Apartment> com_apartment::Current() { return t_comState.apartment; }

HRESULT CoInitializeEx(void*, DWORD coInit)
{
    return ComBoundary([coInit]() -> HRESULT {
        if ((coInit & COINIT_APARTMENTTHREADED) == 0)
            return t_comState.joins > 0 ? RPC_E_CHANGED_MODE : E_NOTIMPL;
        if (t_comState.joins > 0) {
            ++t_comState.joins;
            return S_FALSE;
        }
        // Where memory runs out the thread stays outside, as before the call.
        t_comState.apartment = com_apartment::OpenApartment(GetCurrentThreadId());
        t_comState.joins = 1;
        return S_OK;
    });
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize()
{
    if (t_comState.joins > 0 && --t_comState.joins == 0 && t_comState.apartment != nullptr)
        com_apartment::CloseApartment(std::move(t_comState.apartment));
}

HRESULT CoGetCallerTID(DWORD* threadId)
{
    if (threadId == nullptr)
        return E_INVALIDARG;
    *threadId = com_apartment::ServedCallerThread();
    // Every apartment is a thread of this process; outside a call no caller's id is set.
    return *threadId != 0 ? S_OK : E_OUTOFMEMORY;
}

bool IsServingCallOf(DWORD threadId) { return com_apartment::ServesCallOf(threadId); }

HRESULT CoGetApartmentType(APTTYPE* type, APTTYPEQUALIFIER* qualifier)
{
    if (type == nullptr || qualifier == nullptr)
        return E_INVALIDARG;
    *qualifier = APTTYPEQUALIFIER_NONE;
    if (t_comState.apartment == nullptr) {
        *type = APTTYPE_CURRENT;
        return CO_E_NOTINITIALIZED;
    }
    *type = APTTYPE_STA;
    return S_OK;
}
