#include "platform/system/sync.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/system/function_boundary.h"
#include "platform/system/kernel.h"

namespace platform_kernel {
namespace {

class EventObject final : public KernelObject {
public:
    EventObject(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}
    bool IsSignaled() const override { return signaled_; }
    void Acquire() override
    {
        if (!manualReset_)
            signaled_ = false;
    }
    void Set(bool signaled) { signaled_ = signaled; }

private:
    bool manualReset_;
    bool signaled_;
};

BOOL SetEventState(HANDLE handle, bool signaled)
{
    std::lock_guard guard(Lock());
    auto event = std::dynamic_pointer_cast<EventObject>(FindHandleLocked(handle));
    if (event == nullptr) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
        return FALSE;
    }
    event->Set(signaled);
    if (signaled)
        event->Signaled();
    return TRUE;
}

constexpr DWORD kPending = WAIT_FAILED - 1;

}  // namespace

// One call of WaitForObjects, on the waiting thread's stack; entered in the sleeping waits of
// each of its objects while it sleeps. Under Lock().
struct ObjectWait {
    const std::vector<std::shared_ptr<KernelObject>>& objects;
    bool waitAll;
    const InputTest& input;
    std::shared_ptr<Waiter> waiter;
    DWORD result = kPending;  // set by a thread that ended the wait while it slept
    bool entered = false;
};

namespace {

// The answer the wait has now, taking what it answers with; kPending when it must go on.
DWORD TakeIfSatisfied(const ObjectWait& wait, bool hasInput)
{
    const auto& objects = wait.objects;
    if (wait.waitAll && !objects.empty()) {
        // A wait for all objects that also waits for input ends only when it has both; it
        // takes nothing until then.
        for (const auto& object : objects)
            if (!object->IsSignaled())
                return kPending;
        if (wait.input && !hasInput)
            return kPending;
        for (const auto& object : objects)
            object->Acquire();
        return WAIT_OBJECT_0;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->IsSignaled()) {
            objects[i]->Acquire();
            return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        }
    }
    return hasInput ? WAIT_OBJECT_0 + static_cast<DWORD>(objects.size()) : kPending;
}

void Enter(ObjectWait& wait)
{
    if (wait.entered)
        return;
    // Entered in every object or in none: the wait lives on its caller's stack, and an object
    // left naming it after a throw would name a frame that is gone.
    try {
        for (const auto& object : wait.objects)
            object->sleepingWaits.push_back(&wait);
    } catch (...) {
        for (const auto& object : wait.objects)
            std::erase(object->sleepingWaits, &wait);
        throw;
    }
    wait.entered = true;
}

void Leave(ObjectWait& wait)
{
    if (!wait.entered)
        return;
    for (const auto& object : wait.objects)
        std::erase(object->sleepingWaits, &wait);
    wait.entered = false;
}

}  // namespace

void KernelObject::Signaled()
{
    // Each wait ended here leaves this list, so the index moves on only past waits that stay.
    for (std::size_t i = 0; i < sleepingWaits.size() && IsSignaled();) {
        ObjectWait& wait = *sleepingWaits[i];
        bool hasInput = false;
        if (wait.input && wait.waitAll) {
            auto ignored = Clock::time_point::max();
            hasInput = wait.input(ignored);
        }
        // Input alone is the queue's to report (hasInput is false for a wait for any object).
        const DWORD result = TakeIfSatisfied(wait, hasInput);
        if (result == kPending) {
            ++i;
            continue;
        }
        wait.result = result;
        Leave(wait);
        wait.waiter->Wake();
    }
}

DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, const InputTest& input,
                     unsigned inputCauses)
{
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return WAIT_FAILED;
    }
    // Declared before the lock so that the last reference to an object (a thread whose handle
    // was closed meanwhile, which joins) goes only after the lock is left.
    std::vector<std::shared_ptr<KernelObject>> objects;
    objects.reserve(count);
    ObjectWait wait{objects, waitAll, input, CurrentWaiter()};
    std::unique_lock guard(Lock());
    for (DWORD i = 0; i < count; ++i) {
        auto object = FindHandleLocked(handles[i]);
        if (object == nullptr) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
            return WAIT_FAILED;
        }
        // A wait for all that names an object twice could never take it twice: refused, as
        // Windows refuses a repeated handle.
        if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    const auto deadline = milliseconds == INFINITE ? Clock::time_point::max()
                                                   : Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (wait.result != kPending)
            return wait.result;  // ended by the object that was signalled, which took it out
        auto wakeAt = deadline;
        const bool hasInput = input && input(wakeAt);
        const DWORD result = TakeIfSatisfied(wait, hasInput);
        if (result != kPending) {
            Leave(wait);
            return result;
        }
        if (Clock::now() >= deadline) {
            Leave(wait);
            return WAIT_TIMEOUT;
        }
        Enter(wait);
        wait.waiter->Sleep(guard, wakeAt, input ? inputCauses : 0);
    }
}

}  // namespace platform_kernel

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR)
{
    return LastErrorBoundary<HANDLE>(nullptr, [&]() -> HANDLE {
        return platform_kernel::InsertHandle(
            std::make_shared<platform_kernel::EventObject>(manualReset != FALSE, initialState != FALSE));
    });
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateEvent(attributes, manualReset, initialState, name);
}

BOOL SetEvent(HANDLE event) { return platform_kernel::SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return platform_kernel::SetEventState(event, false); }

// A wait allocates the first time its thread waits, and when it enters the lists of its
// objects: WAIT_FAILED then, with the wait in no list and nothing taken.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return LastErrorBoundary<DWORD>(WAIT_FAILED, [&]() -> DWORD {
        return platform_kernel::WaitForObjects(1, &handle, false, milliseconds, nullptr);
    });
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return WAIT_FAILED;
    }
    return LastErrorBoundary<DWORD>(WAIT_FAILED, [&]() -> DWORD {
        return platform_kernel::WaitForObjects(count, handles, waitAll != FALSE, milliseconds, nullptr);
    });
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

DWORD GetTickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void GetSystemTime(SYSTEMTIME* time)
{
    if (time == nullptr)
        return;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto days = floor<std::chrono::days>(now);
    const year_month_day date{days};
    const hh_mm_ss clock{floor<milliseconds>(now - days)};
    time->wYear = static_cast<WORD>(static_cast<int>(date.year()));
    time->wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    time->wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    time->wDayOfWeek = static_cast<WORD>(weekday{days}.c_encoding());
    time->wHour = static_cast<WORD>(clock.hours().count());
    time->wMinute = static_cast<WORD>(clock.minutes().count());
    time->wSecond = static_cast<WORD>(clock.seconds().count());
    time->wMilliseconds = static_cast<WORD>(clock.subseconds().count());
}

static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::storage) &&
              alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION));

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->impl = new (section->storage) std::recursive_mutex;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    static_cast<std::recursive_mutex*>(section->impl)->~recursive_mutex();
    section->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->unlock(); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}
