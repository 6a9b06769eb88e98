// Internal to the platform layer: the lock that guards the kernel objects, the message queues
// and the apartments' calls, the per-thread wake primitive, the kernel objects that handles
// name, and the hooks between the waits, the message queues and the COM runtime.
//
// One lock keeps waits on several objects and on the message queue simple and free of lost
// wake-ups. A thread that sleeps is woken only by what it waits on: each object keeps the
// waits that sleep on it, a queue its owner, a call its caller, so a change costs work in
// proportion to its own waiters and never to the number of idle threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/com/wintypes.h"

struct MSG;

namespace platform_kernel {

using Clock = std::chrono::steady_clock;

std::mutex& Lock();

// What a sleeping thread lets wake it besides the objects of its wait.
inline constexpr unsigned kWakeOnPosted = 1;  // a message posted to its queue
inline constexpr unsigned kWakeOnCalls = 2;   // a call for its apartment, or the answer to its own call

// The sleep of one thread: one per thread, shared by every wait it makes (a thread sleeps
// in one wait at a time). Everything but its creation runs with Lock() held.
class Waiter {
public:
    // Wakes the thread if it sleeps; it then looks at its wait again.
    void Wake();
    // Wakes the thread if it sleeps and lets `cause` wake it.
    void WakeFor(unsigned cause);
    // Sleeps until woken or until `until` (time_point::max() for no limit); `causes` names what
    // besides the wait's own objects may wake it.
    void Sleep(std::unique_lock<std::mutex>& guard, Clock::time_point until, unsigned causes);

    bool Sleeping() const { return sleeping_; }
    // How often the thread has been woken.
    std::uint64_t Wakeups() const { return wakeups_; }

private:
    std::condition_variable wake_;
    bool sleeping_ = false;
    bool woken_ = false;
    unsigned causes_ = 0;
    std::uint64_t wakeups_ = 0;
};

// The calling thread's waiter, one for the thread's whole life: the thread keeps it until
// its thread_local objects are gone (whose destructors may still wait), and whatever may
// wake the thread (its queue, its apartment, a call it waits for) keeps it too.
std::shared_ptr<Waiter> CurrentWaiter();

struct ObjectWait;

// Something a handle names. IsSignaled and Acquire run with Lock() held.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual bool IsSignaled() const = 0;
    // A satisfied wait takes the object (an auto-reset event resets itself).
    virtual void Acquire() {}

    // Run with Lock() held once the object is signalled: ends the sleeping waits that it lets
    // end, oldest first, while it stays signalled (so an auto-reset event goes to exactly one
    // wait that can take it), and wakes only their threads.
    void Signaled();

    // The waits that sleep on the object, oldest first; under Lock().
    std::vector<ObjectWait*> sleepingWaits;
};

// Enters obj into the process-wide table under a new id; nullptr when ids are exhausted.
HANDLE InsertHandle(std::shared_ptr<KernelObject> obj);
// The object named by h, or nullptr; the first form runs with Lock() held.
std::shared_ptr<KernelObject> FindHandleLocked(HANDLE h);
std::shared_ptr<KernelObject> FindHandle(HANDLE h);

// Test for the input part of a wait, run with Lock() held (by the waiting thread, or by a
// thread that signals one of the wait's objects): answers whether input is there, and may move
// `wakeAt` earlier (a timer that comes due) so that the wait looks again then.
using InputTest = std::function<bool(Clock::time_point& wakeAt)>;

// The wait behind WaitForMultipleObjects and MsgWaitForMultipleObjects: WAIT_OBJECT_0 + i,
// WAIT_OBJECT_0 + count for input, WAIT_TIMEOUT or WAIT_FAILED. A wait for all objects that
// has an input test needs every object and input together and answers WAIT_OBJECT_0.
// `inputCauses` names what wakes the wait to run the input test again (kWakeOnPosted).
DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, const InputTest& input,
                     unsigned inputCauses = 0);

// Gives the calling thread its message queue now (a thread entering a COM apartment).
void EnsureCurrentThreadQueue();
// Removes the calling thread's message queue and its timers; run when a thread ends, so
// that posting to it fails from then on.
void DestroyCurrentThreadQueue();
void DestroyThreadQueue(DWORD threadId);
// Has the calling thread's queue removed once the thread's thread_local objects are gone
// (for threads that CreateThread did not start, and queues made again while a thread ends).
void RemoveQueueWhenThreadEnds(DWORD threadId);

// A thread message that DispatchMessage hands to the platform itself (the COM runtime's
// call delivery); one handler per message number.
using ThreadMessageHandler = LRESULT (*)(const MSG& msg);
void SetThreadMessageHandler(UINT message, ThreadMessageHandler handler);

// The window layer's part in the calling thread's queue: a destroyed window's timers and the
// messages still posted to it go with it.
void KillWindowTimers(HWND window);
void DiscardPostedMessages(HWND window);

}  // namespace platform_kernel
