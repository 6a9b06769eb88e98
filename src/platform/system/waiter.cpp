#include <pthread.h>

#include <cstdlib>
#include <new>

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

// What the kernel keeps for a thread: its waiter, and the queue made for it. It is held
// through a key of the C library's thread storage, whose destructors run after those of
// every C++ thread_local object: such a destructor (a COM apartment left open) may still
// wait, post to itself and be posted to, and does so on the thread's one waiter and queue.
struct ThreadKernelState {
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    DWORD queueThreadId = 0;  // the thread whose queue goes with this state, or 0
};

void EndThreadKernelState(void* state)
{
    auto* ended = static_cast<ThreadKernelState*>(state);
    if (ended->queueThreadId != 0)
        DestroyThreadQueue(ended->queueThreadId);
    delete ended;
}

pthread_key_t StateKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t made{};
        if (pthread_key_create(&made, EndThreadKernelState) != 0)
            std::abort();  // no thread could wait
        return made;
    }();
    return key;
}

ThreadKernelState& CurrentState()
{
    const pthread_key_t key = StateKey();
    auto* state = static_cast<ThreadKernelState*>(pthread_getspecific(key));
    if (state == nullptr) {
        state = new ThreadKernelState;
        // The C library's slot for the key may need memory of its own: out of it, the thread
        // has no state yet, as where the state itself could not be made.
        if (pthread_setspecific(key, state) != 0) {
            delete state;
            throw std::bad_alloc();
        }
    }
    return *state;
}

}  // namespace

std::shared_ptr<Waiter> CurrentWaiter() { return CurrentState().waiter; }

void RemoveQueueWhenThreadEnds(DWORD threadId) { CurrentState().queueThreadId = threadId; }

}  // namespace platform_kernel
