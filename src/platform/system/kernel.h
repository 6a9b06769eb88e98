// Internal to the platform layer: the one lock and condition that every wait, queue and
// apartment of the process shares, the kernel objects that handles name, and the hooks
// between the waits, the message queues and the COM runtime.
//
// One lock keeps waits on several objects and on the message queue simple and free of
// lost wake-ups; every change that may end a wait notifies all waiters, which then test
// their own condition again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/com/wintypes.h"

struct MSG;

namespace platform_kernel {

using Clock = std::chrono::steady_clock;

std::mutex& Lock();
std::condition_variable& Changed();

// Something a handle names. IsSignaled and Acquire run with Lock() held.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual bool IsSignaled() const = 0;
    // A satisfied wait takes the object (an auto-reset event resets itself).
    virtual void Acquire() {}
};

// Enters obj into the process-wide table under a new id; nullptr when ids are exhausted.
HANDLE InsertHandle(std::shared_ptr<KernelObject> obj);
// The object named by h, or nullptr; the first form runs with Lock() held.
std::shared_ptr<KernelObject> FindHandleLocked(HANDLE h);
std::shared_ptr<KernelObject> FindHandle(HANDLE h);

// Test for the input part of a wait, run with Lock() held: answers whether input is there,
// and may move `wakeAt` earlier (a timer that comes due) so that the wait looks again then.
using InputTest = std::function<bool(Clock::time_point& wakeAt)>;

// The wait behind WaitForMultipleObjects and MsgWaitForMultipleObjects: WAIT_OBJECT_0 + i,
// WAIT_OBJECT_0 + count for input, WAIT_TIMEOUT or WAIT_FAILED. A wait for all objects that
// has an input test needs every object and input together and answers WAIT_OBJECT_0.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, const InputTest& input);

// Gives the calling thread its message queue now (a thread entering a COM apartment).
void EnsureCurrentThreadQueue();
// Removes the calling thread's message queue and its timers; run when a thread ends, so
// that posting to it fails from then on.
void DestroyCurrentThreadQueue();

// A thread message that DispatchMessage hands to the platform itself (the COM runtime's
// call delivery); one handler per message number.
using ThreadMessageHandler = LRESULT (*)(const MSG& msg);
void SetThreadMessageHandler(UINT message, ThreadMessageHandler handler);

// The window layer's part in the calling thread's queue: a destroyed window's timers and the
// messages still posted to it go with it.
void KillWindowTimers(HWND window);
void DiscardPostedMessages(HWND window);

}  // namespace platform_kernel
