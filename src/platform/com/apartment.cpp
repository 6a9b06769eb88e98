#include "platform/com/apartment.h"

#include "platform/com/apartment_internal.h"
#include "platform/com/marshal_internal.h"
#include "platform/system/kernel.h"
#include "platform/system/system.h"

namespace com_apartment {
namespace {

// The thread message that tells an apartment's thread that a call waits for it; it is
// dispatched like any message, so a thread serves calls wherever it dispatches.
constexpr UINT kCallWaiting = 0xC1A0;

// The per-thread COM state: the apartment and how often CoInitialize was called.
struct ThreadState {
    std::shared_ptr<Apartment> apartment;
    ULONG initCount = 0;
    ~ThreadState();
};
thread_local ThreadState t_state;

void Complete(const std::shared_ptr<Call>& call, HRESULT result)
{
    {
        std::lock_guard guard(platform_kernel::Lock());
        call->result = result;
        call->done = true;
    }
    platform_kernel::Changed().notify_all();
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

void Serve(const std::shared_ptr<Call>& call) { Complete(call, call->work()); }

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

void Close(ThreadState& state)
{
    std::shared_ptr<Apartment> apartment = std::move(state.apartment);
    state.initCount = 0;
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

ThreadState::~ThreadState()
{
    if (apartment != nullptr)
        Close(*this);
}

}  // namespace

std::shared_ptr<Apartment> Current() { return t_state.apartment; }

HRESULT CallIn(const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work)
{
    if (target == nullptr)
        return E_UNEXPECTED;
    const std::shared_ptr<Apartment> self = Current();
    if (target == self)
        return work();
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    {
        std::lock_guard guard(platform_kernel::Lock());
        if (target->closed)
            return RPC_E_DISCONNECTED;
        target->incoming.push_back(call);
    }
    if (!PostThreadMessage(target->ThreadId(), kCallWaiting, 0, 0)) {
        std::lock_guard guard(platform_kernel::Lock());
        std::erase(target->incoming, call);
        if (!call->done)
            return RPC_E_DISCONNECTED;
    }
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
        platform_kernel::Changed().wait(guard);
    }
    return call->result;
}

}  // namespace com_apartment

HRESULT CoInitializeEx(LPVOID, DWORD coInit)
{
    using namespace com_apartment;
    ThreadState& state = t_state;
    if ((coInit & COINIT_APARTMENTTHREADED) == 0)
        return state.apartment != nullptr ? RPC_E_CHANGED_MODE : E_NOTIMPL;
    if (state.apartment != nullptr) {
        ++state.initCount;
        return S_FALSE;
    }
    platform_kernel::EnsureCurrentThreadQueue();
    state.apartment = std::make_shared<Apartment>(GetCurrentThreadId());
    state.initCount = 1;
    return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize()
{
    using namespace com_apartment;
    ThreadState& state = t_state;
    if (state.apartment == nullptr)
        return;
    if (--state.initCount == 0)
        Close(state);
}

HRESULT CoGetApartmentType(APTTYPE* type, APTTYPEQUALIFIER* qualifier)
{
    if (type == nullptr || qualifier == nullptr)
        return E_INVALIDARG;
    *qualifier = APTTYPEQUALIFIER_NONE;
    if (com_apartment::t_state.apartment == nullptr) {
        *type = APTTYPE_CURRENT;
        return CO_E_NOTINITIALIZED;
    }
    *type = APTTYPE_STA;
    return S_OK;
}
