#include "platform/com/call_wait_hook.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/com/apartment_internal.h"

namespace com_apartment {
namespace {

std::mutex g_hookLock;

// One hook: held as a shared copy, so that taking it at a call site allocates nothing (the
// queued hook runs where the call's caller may no longer leave), and not run again on a thread
// while it runs there.
template <class Hook>
class HookSlot {
public:
    void Set(Hook hook)
    {
        auto held = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
        std::lock_guard guard(g_hookLock);
        hook_ = std::move(held);
        set_ = hook_ != nullptr;
    }

    // Runs the hook through run (which calls it) unless there is none or it runs on this thread already.
    template <class Run>
    void RunOnce(bool& running, Run run)
    {
        if (!set_ || running)
            return;
        std::shared_ptr<const Hook> hook;
        {
            std::lock_guard guard(g_hookLock);
            hook = hook_;
        }
        if (hook == nullptr)
            return;
        running = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{running};
        run(*hook);
    }

private:
    std::shared_ptr<const Hook> hook_;
    std::atomic<bool> set_{false};
};

HookSlot<CallWaitHook> g_waitHook;
thread_local bool t_inWaitHook = false;
HookSlot<CallQueuedHook> g_queuedHook;
thread_local bool t_inQueuedHook = false;
HookSlot<CallInFlightHook> g_inFlightHook;
thread_local bool t_inFlightHook = false;

}  // namespace

void SetCallWaitHook(CallWaitHook hook) { g_waitHook.Set(std::move(hook)); }
void SetCallQueuedHook(CallQueuedHook hook) { g_queuedHook.Set(std::move(hook)); }
void SetCallInFlightHook(CallInFlightHook hook) { g_inFlightHook.Set(std::move(hook)); }

void AtCallWait(const std::shared_ptr<Apartment>& target)
{
    g_waitHook.RunOnce(t_inWaitHook, [&target](const CallWaitHook& hook) {
        if (std::function<HRESULT()> first = hook(target->ThreadId()))
            CallIn(target, std::move(first));
    });
}

void AtCallQueued(const std::shared_ptr<Apartment>& target)
{
    g_queuedHook.RunOnce(t_inQueuedHook, [&target](const CallQueuedHook& hook) { hook(target->ThreadId()); });
}

void AtCallInFlight(const std::shared_ptr<Apartment>& target)
{
    g_inFlightHook.RunOnce(t_inFlightHook, [&target](const CallInFlightHook& hook) { hook(target->ThreadId()); });
}

}  // namespace com_apartment
