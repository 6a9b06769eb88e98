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

}  // namespace com_apartment
