#include "platform/system/kernel.h"

namespace platform_kernel {

void Waiter::Wake()
{
    if (!sleeping_ || woken_)
        return;
    woken_ = true;
    ++wakeups_;
    wake_.notify_one();
}

void Waiter::WakeFor(unsigned cause)
{
    if ((causes_ & cause) != 0)
        Wake();
}

void Waiter::Sleep(std::unique_lock<std::mutex>& guard, Clock::time_point until, unsigned causes)
{
    sleeping_ = true;
    woken_ = false;
    causes_ = causes;
    while (!woken_) {
        if (until == Clock::time_point::max())
            wake_.wait(guard);
        else if (wake_.wait_until(guard, until) == std::cv_status::timeout)
            break;
    }
    sleeping_ = false;
    causes_ = 0;
}

namespace {

// Set once the thread's waiter has gone with the thread's storage; a plain flag, which no
// destructor clears.
thread_local bool t_waiterGone = false;

struct ThreadWaiter {
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    ~ThreadWaiter() { t_waiterGone = true; }
};
thread_local ThreadWaiter t_waiter;

}  // namespace

std::shared_ptr<Waiter> CurrentWaiter()
{
    // A wait made while the thread's storage is going (a closing apartment's last call) gets
    // a waiter of its own.
    if (t_waiterGone)
        return std::make_shared<Waiter>();
    return t_waiter.waiter;
}

}  // namespace platform_kernel
