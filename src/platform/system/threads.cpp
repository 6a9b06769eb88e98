#include "platform/system/threads.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/com/hresult.h"
#include "platform/system/function_boundary.h"
#include "platform/system/kernel.h"

namespace platform_kernel {
namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

class ThreadObject final : public KernelObject {
public:
    ~ThreadObject() override
    {
        if (!thread_.joinable())
            return;
        // An ended thread has only its exit left to run: join it. One still running (or the
        // thread closing its own last handle) is left to end on its own.
        if (ended_ && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
        else
            thread_.detach();
    }
    bool IsSignaled() const override { return ended_; }

    void Start(std::thread thread) { thread_ = std::move(thread); }
    void End(DWORD exitCode)
    {
        exitCode_ = exitCode;
        ended_ = true;
    }
    DWORD ExitCode() const { return ended_ ? exitCode_ : STILL_ACTIVE; }

private:
    std::thread thread_;
    bool ended_ = false;  // read and written under Lock()
    DWORD exitCode_ = 0;
};

// Signals the thread's end once everything the thread kept for itself is gone: made before
// the start routine runs, so it is the last of the thread's own objects to go, after the
// COM apartment that a thread may leave open and after the message queue.
struct ThreadEnd {
    std::shared_ptr<ThreadObject> self;
    DWORD exitCode = 0;
    ~ThreadEnd()
    {
        if (self == nullptr)
            return;
        DestroyCurrentThreadQueue();
        {
            std::lock_guard guard(Lock());
            self->End(exitCode);
            self->Signaled();
        }
        // If this is the last reference, the destructor runs here and detaches the thread.
    }
};
thread_local ThreadEnd t_threadEnd;

void ThreadMain(std::shared_ptr<ThreadObject> self, DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter)
{
    t_threadEnd.self = std::move(self);
    t_threadId = id;
    t_threadEnd.exitCode = start(parameter);
    // Posting to the thread fails from here on.
    DestroyCurrentThreadQueue();
}

}  // namespace
}  // namespace platform_kernel

DWORD GetCurrentThreadId()
{
    using namespace platform_kernel;
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, DWORD* threadId)
{
    return LastErrorBoundary<HANDLE>(nullptr, [&]() -> HANDLE {
        using namespace platform_kernel;
        if (start == nullptr || creationFlags != 0) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            return nullptr;
        }
        auto object = std::make_shared<ThreadObject>();
        HANDLE handle = InsertHandle(object);
        if (handle == nullptr) {
            SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            return nullptr;
        }
        const DWORD id = g_nextThreadId.fetch_add(1);
        try {
            // The thread may end before Start stores it; the lock orders Start before the
            // destructor can run on any thread that might join it.
            std::lock_guard guard(Lock());
            object->Start(std::thread(ThreadMain, object, id, start, parameter));
        } catch (const std::system_error&) {
            // The system could not start another thread: no thread runs, and its handle goes.
            CloseHandle(handle);
            SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            return nullptr;
        } catch (...) {
            // No thread runs: its handle goes, which nobody was given.
            CloseHandle(handle);
            throw;
        }
        if (threadId != nullptr)
            *threadId = id;
        return handle;
    });
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    using namespace platform_kernel;
    std::lock_guard guard(Lock());
    auto object = std::dynamic_pointer_cast<ThreadObject>(FindHandleLocked(thread));
    if (object == nullptr || exitCode == nullptr) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}
