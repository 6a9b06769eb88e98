#include "platform/com/call_wait_hook.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/com/apartment_internal.h"

namespace com_apartment {
namespace {

std::mutex g_hookLock;
CallWaitHook g_hook;
std::atomic<bool> g_hookSet{false};
thread_local bool t_inHook = false;
CallInFlightHook g_inFlightHook;
std::atomic<bool> g_inFlightHookSet{false};
thread_local bool t_inFlightHook = false;

}  // namespace

void SetCallWaitHook(CallWaitHook hook)
{
    std::lock_guard guard(g_hookLock);
    g_hook = std::move(hook);
    g_hookSet = static_cast<bool>(g_hook);
}

void AtCallWait(const std::shared_ptr<Apartment>& target)
{
    if (!g_hookSet || t_inHook)
        return;
    CallWaitHook hook;
    {
        std::lock_guard guard(g_hookLock);
        hook = g_hook;
    }
    if (!hook)
        return;
    t_inHook = true;
    if (std::function<HRESULT()> first = hook(target->ThreadId()))
        CallIn(target, std::move(first));
    t_inHook = false;
}

void SetCallInFlightHook(CallInFlightHook hook)
{
    std::lock_guard guard(g_hookLock);
    g_inFlightHook = std::move(hook);
    g_inFlightHookSet = static_cast<bool>(g_inFlightHook);
}

void AtCallInFlight(const std::shared_ptr<Apartment>& target)
{
    if (!g_inFlightHookSet || t_inFlightHook)
        return;
    CallInFlightHook hook;
    {
        std::lock_guard guard(g_hookLock);
        hook = g_inFlightHook;
    }
    if (!hook)
        return;
    t_inFlightHook = true;
    hook(target->ThreadId());
    t_inFlightHook = false;
}

}  // namespace com_apartment
