#include "platform/system/sync.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/hresult.h"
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
    {
        std::lock_guard guard(Lock());
        auto event = std::dynamic_pointer_cast<EventObject>(FindHandleLocked(handle));
        if (event == nullptr) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
            return FALSE;
        }
        event->Set(signaled);
    }
    if (signaled)
        Changed().notify_all();
    return TRUE;
}

}  // namespace

DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, const InputTest& input)
{
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return WAIT_FAILED;
    }
    // Declared before the lock so that the last reference to an object (a thread whose handle
    // was closed meanwhile, which joins) goes only after the lock is left.
    std::vector<std::shared_ptr<KernelObject>> objects;
    objects.reserve(count);
    std::unique_lock guard(Lock());
    for (DWORD i = 0; i < count; ++i) {
        auto object = FindHandleLocked(handles[i]);
        if (object == nullptr) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    const auto start = Clock::now();
    const auto deadline = milliseconds == INFINITE ? Clock::time_point::max()
                                                   : start + std::chrono::milliseconds(milliseconds);
    for (;;) {
        auto wakeAt = deadline;
        const bool hasInput = input && input(wakeAt);
        if (waitAll && count > 0) {
            bool all = true;
            for (const auto& object : objects)
                all = all && object->IsSignaled();
            // A wait for all objects that also waits for input ends only when it has both.
            if (all && (!input || hasInput)) {
                for (const auto& object : objects)
                    object->Acquire();
                return WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->IsSignaled()) {
                    objects[i]->Acquire();
                    return WAIT_OBJECT_0 + i;
                }
            }
            if (hasInput)
                return WAIT_OBJECT_0 + count;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        if (wakeAt == Clock::time_point::max())
            Changed().wait(guard);
        else
            Changed().wait_until(guard, wakeAt);
    }
}

}  // namespace platform_kernel

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR)
{
    return platform_kernel::InsertHandle(
        std::make_shared<platform_kernel::EventObject>(manualReset != FALSE, initialState != FALSE));
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateEvent(attributes, manualReset, initialState, name);
}

BOOL SetEvent(HANDLE event) { return platform_kernel::SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return platform_kernel::SetEventState(event, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return platform_kernel::WaitForObjects(1, &handle, false, milliseconds, nullptr);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return WAIT_FAILED;
    }
    return platform_kernel::WaitForObjects(count, handles, waitAll != FALSE, milliseconds, nullptr);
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

void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->impl = new std::recursive_mutex; }

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    delete static_cast<std::recursive_mutex*>(section->impl);
    section->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->unlock(); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}
