#include "platform/com/apartment_internal.h"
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

void PostIn(const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work)
{
    if (target == nullptr)
        return;
    if (target == Current()) {
        work();
        return;
    }
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    {
        std::lock_guard guard(platform_kernel::Lock());
        if (target->closed)
            return;
        target->incoming.push_back(call);
    }
    PostThreadMessage(target->ThreadId(), kCallWaiting, 0, 0);
}

}  // namespace com_apartment
