// The kernel's bookkeeping when memory runs out part way through a call: message queues,
// waits on several objects, and the handle table; and the functions that answer a count or a
// handle, which answer their failure with last error ERROR_NOT_ENOUGH_MEMORY instead of
// throwing. Each operation is swept over every allocation it makes; after each failure the
// state is as before (or the thing the call made is whole) and ordinary use goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "out_of_memory/failing_allocation.h"
#include "platform/automation/code_page.h"
#include "platform/com/hresult.h"
#include "platform/system/files.h"
#include "platform/system/kernel.h"
#include "platform/system/modules.h"
#include "platform/system/system.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "support/pump_until.h"

namespace {

namespace fa = failing_allocation;

// Runs call with its nth allocation failing; true when that allocation was reached (the call
// threw), false once the call ran through without reaching it.
bool RunFailingAt(std::size_t n, const std::function<void()>& call)
{
    fa::FailNth(n);
    try {
        call();
    } catch (const std::bad_alloc&) {
    }
    fa::StopFailing();
    return fa::Failed();
}

// --- A thread's first message call makes its queue ---------------------------------------

struct FirstMessageCall {
    const char* name;
    void (*call)();
};

void Peek()
{
    MSG msg{};
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
}
void NoTick(HWND, UINT, UINT_PTR, DWORD) {}
void SetAndKillTimer()
{
    const UINT_PTR id = SetTimer(nullptr, 0, 60000, NoTick);
    fa::NoFailures quiet;
    KillTimer(nullptr, id);
}
void MsgWaitForNothing() { MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT); }

const FirstMessageCall kFirstMessageCalls[] = {
    {"PeekMessage", Peek},
    {"SetTimer", SetAndKillTimer},
    {"MsgWaitForMultipleObjects", MsgWaitForNothing},
};

// What is posted to a thread either is refused for want of a queue, or is there to take.
void ExpectPostingWorks(const char* name, std::size_t n)
{
    const DWORD self = GetCurrentThreadId();
    if (PostThreadMessage(self, WM_APP + 1, 7, 0) == FALSE) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID)) << name << " failing at " << n;
        Peek();  // the thread's queue, made now
        ASSERT_EQ(PostThreadMessage(self, WM_APP + 1, 7, 0), TRUE) << name << " failing at " << n;
    }
    MSG msg{};
    ASSERT_EQ(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE), TRUE) << name << " failing at " << n;
    EXPECT_EQ(msg.message, WM_APP + 1);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(MessageQueueFailure, AThreadsFirstMessageCallLeavesNoQueueWithoutAnOwner)
{
    for (const FirstMessageCall& row : kFirstMessageCalls) {
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            // Each run on a thread of its own: the queue and the thread's waiter come with the
            // first call.
            std::thread([&] {
                reached = RunFailingAt(n, row.call);
                ExpectPostingWorks(row.name, n);
            }).join();
        }
    }
}

// --- A wait on several objects enters each object's list of sleeping waits ---------------

// Sets the events once the thread of `waiter` sleeps, so that a wait with no time limit ends.
class SetWhenAsleep {
public:
    SetWhenAsleep(std::shared_ptr<platform_kernel::Waiter> waiter, std::vector<HANDLE> events)
        : thread_([this, waiter = std::move(waiter), events = std::move(events)] {
              k7140::test::PumpUntil([&] {
                  std::lock_guard guard(platform_kernel::Lock());
                  return waiter->Sleeping() || stop_.load();
              });
              if (!stop_.load())
                  for (HANDLE event : events)
                      SetEvent(event);
          })
    {
    }
    ~SetWhenAsleep()
    {
        stop_.store(true);
        thread_.join();
    }
    SetWhenAsleep(const SetWhenAsleep&) = delete;
    SetWhenAsleep& operator=(const SetWhenAsleep&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct SeveralObjectWait {
    const char* name;
    DWORD (*wait)(const std::vector<HANDLE>& events);
};

const SeveralObjectWait kSeveralObjectWaits[] = {
    {"any of three",
     [](const std::vector<HANDLE>& events) {
         return WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, INFINITE);
     }},
    {"all of three",
     [](const std::vector<HANDLE>& events) {
         return WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), TRUE, INFINITE);
     }},
    {"any of three and input",
     [](const std::vector<HANDLE>& events) {
         return MsgWaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, INFINITE,
                                          QS_ALLINPUT);
     }},
};

std::size_t SleepingWaitsOn(HANDLE event)
{
    const auto object = platform_kernel::FindHandle(event);
    std::lock_guard guard(platform_kernel::Lock());
    return object->sleepingWaits.size();
}

TEST(WaitFailure, AWaitOnSeveralObjectsIsEnteredInAllOfThemOrInNone)
{
    const auto waiter = platform_kernel::CurrentWaiter();
    {
        MSG msg{};
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue of the waits with input, made once
    }
    for (const SeveralObjectWait& row : kSeveralObjectWaits) {
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            // Events of their own, whose lists of sleeping waits have no room yet.
            std::vector<HANDLE> events;
            for (int k = 0; k < 3; ++k)
                events.push_back(CreateEvent(nullptr, TRUE, FALSE, nullptr));
            DWORD answer = WAIT_FAILED;
            {
                const SetWhenAsleep setter(waiter, events);
                reached = RunFailingAt(n, [&] { answer = row.wait(events); });
            }
            if (!reached) {
                EXPECT_EQ(answer, WAIT_OBJECT_0) << row.name;
            }
            for (HANDLE event : events)
                EXPECT_EQ(SleepingWaitsOn(event), 0u) << row.name << " failing at " << n;
            // The events go on as events: set, they let a wait through.
            for (HANDLE event : events)
                SetEvent(event);
            EXPECT_EQ(WaitForMultipleObjects(3, events.data(), TRUE, 0), WAIT_OBJECT_0) << row.name;
            for (HANDLE event : events)
                CloseHandle(event);
        }
    }
}

// Runs call with its nth allocation failing, letting out what it throws (which fails the
// test); true when that allocation was reached.
bool CallFailingAt(std::size_t n, const std::function<void()>& call)
{
    fa::FailNth(n);
    struct Stop {
        ~Stop() { fa::StopFailing(); }
    } stop;
    call();
    return fa::Failed();
}

// --- Functions that answer a count or a handle ---------------------------------------------

// One call: true where it answered its whole result (which it checks and lets go of), false
// where it answered its failure.
struct CountingCall {
    const char* name;
    std::function<bool()> call;
};

const std::u16string& OwnPath()
{
    static const std::u16string path = [] {
        WCHAR buffer[4096];
        const DWORD length = GetModuleFileName(nullptr, buffer, 4096);
        return std::u16string(buffer, length);
    }();
    return path;
}

const CountingCall kCountingCalls[] = {
    {"GetModuleFileName",
     [] {
         WCHAR buffer[4096];
         const DWORD length = GetModuleFileName(nullptr, buffer, 4096);
         if (length == 0)
             return false;
         const fa::NoFailures checking;
         EXPECT_EQ(OwnPath(), std::u16string(buffer, length));
         return true;
     }},
    {"MultiByteToWideChar",
     [] {
         WCHAR buffer[16];
         const int length = MultiByteToWideChar(CP_UTF8, 0, "Gr\xC3\xBC\xC3\x9F" "e", -1, buffer, 16);
         if (length == 0)
             return false;
         const fa::NoFailures checking;
         static const char16_t kExpected[] = u"Gr\u00FC\u00DFe";  // with its NUL
         EXPECT_EQ(std::u16string(kExpected, std::size(kExpected)), std::u16string(buffer, static_cast<std::size_t>(length)));
         return true;
     }},
    {"WideCharToMultiByte",
     [] {
         // Longer than a string holds without allocating.
         char buffer[64];
         const int length =
             WideCharToMultiByte(CP_UTF8, 0, u"Gr\u00FC\u00DFe aus dem Messumformer", -1, buffer, 64, nullptr, nullptr);
         if (length == 0)
             return false;
         const fa::NoFailures checking;
         static const char kExpected[] = "Gr\xC3\xBC\xC3\x9F" "e aus dem Messumformer";  // with its NUL
         EXPECT_EQ(std::string(kExpected, sizeof kExpected), std::string(buffer, static_cast<std::size_t>(length)));
         return true;
     }},
};

TEST(CountingCallFailure, AnswersItsFailureWithNotEnoughMemoryOrTheWholeResult)
{
    ASSERT_FALSE(OwnPath().empty());
    for (const CountingCall& row : kCountingCalls) {
        std::size_t failures = 0;
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            SetLastError(0);
            bool whole = false;
            reached = CallFailingAt(n, [&] { whole = row.call(); });
            if (!whole) {
                EXPECT_TRUE(reached) << row.name << " failed with memory enough";
                EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), GetLastError())
                    << row.name << " failing at " << n;
            }
            failures += reached ? 1 : 0;
        }
        EXPECT_GT(failures, 0u) << row.name << " allocates";
    }
}

// --- What makes a handle gives it to its caller or leaves none in the table ---------------

// Whether any handle was handed out between two handles made one after the other around it
// (ids step by 4 and are never reused) and still names an object.
bool LiveHandleBetween(HANDLE before, HANDLE after)
{
    for (ULONG id = HandleToULong(before) + 4; id < HandleToULong(after); id += 4)
        if (platform_kernel::FindHandle(ULongToHandle(id)) != nullptr)
            return true;
    return false;
}

DWORD EndsWithFive(LPVOID) { return 5; }

TEST(HandleTableFailure, ACreateThreadThatRunsOutOfMemoryAnswersNullAndLeavesNoHandleBehind)
{
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        const ScopedHandle before(CreateEvent(nullptr, TRUE, FALSE, nullptr));
        HANDLE thread = nullptr;
        SetLastError(0);
        reached = CallFailingAt(n, [&] { thread = CreateThread(nullptr, 0, EndsWithFive, nullptr, 0, nullptr); });
        const DWORD error = GetLastError();
        const ScopedHandle after(CreateEvent(nullptr, TRUE, FALSE, nullptr));
        if (reached) {
            EXPECT_EQ(thread, nullptr);
            EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), error) << "failing at " << n;
            EXPECT_FALSE(LiveHandleBetween(before.Get(), after.Get())) << "failing at " << n;
        }
        if (thread != nullptr) {
            EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
            DWORD code = 0;
            EXPECT_EQ(GetExitCodeThread(thread, &code), TRUE);
            EXPECT_EQ(code, 5u);
            CloseHandle(thread);
        }
    }
}

// --- Window creation gives its window to its caller or leaves none -------------------------

// Whether a window made between two probes made one after the other around it still is one
// (window handles step by 2 and are never reused).
bool LiveWindowBetween(HWND before, HWND after)
{
    const auto first = reinterpret_cast<std::uintptr_t>(before);
    const auto last = reinterpret_cast<std::uintptr_t>(after);
    for (std::uintptr_t id = first + 2; id < last; id += 2)
        if (IsWindow(reinterpret_cast<HWND>(id)))
            return true;
    return false;
}

HWND Probe()
{
    const fa::NoFailures quiet;
    return CreateWindowExW(0, WC_STATIC, u"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

const DialogItemTemplate kDialogItems[] = {
    {1, WC_STATIC, u"A label long enough to be allocated", 0, 0, 5, 5, 100, 10},
    {2, WC_EDIT, u"", WS_TABSTOP, 0, 5, 20, 100, 12},
};
const DialogTemplate kDialog{WS_POPUP | DS_SETFONT, 0, 0, 0, 200, 60, u"A dialog's caption, allocated", 8,
                             u"MS Sans Serif", kDialogItems, {}};

INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct WindowCreation {
    const char* name;
    HWND (*create)();
};

const WindowCreation kWindowCreations[] = {
    {"CreateWindowExW",
     [] {
         return CreateWindowExW(0, WC_STATIC, u"A window's text, long enough to be allocated", WS_POPUP, 0, 0, 50, 20,
                                nullptr, nullptr, nullptr, nullptr);
     }},
    {"CreateDialogIndirectParamW",
     [] { return CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, NoDialogProc, 0); }},
};

TEST(WindowCreationFailure, AnswersNullWithNotEnoughMemoryAndLeavesNoWindow)
{
    for (const WindowCreation& row : kWindowCreations) {
        std::size_t failures = 0;
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            const HWND before = Probe();
            HWND made = nullptr;
            SetLastError(0);
            reached = CallFailingAt(n, [&] { made = row.create(); });
            const DWORD error = GetLastError();
            const HWND after = Probe();
            if (made == nullptr) {
                EXPECT_TRUE(reached) << row.name << " failed with memory enough";
                EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), error) << row.name << " failing at " << n;
                EXPECT_FALSE(LiveWindowBetween(before, after)) << row.name << " failing at " << n;
            } else {
                DestroyWindow(made);
            }
            DestroyWindow(before);
            DestroyWindow(after);
            failures += reached ? 1 : 0;
        }
        EXPECT_GT(failures, 0u) << row.name << " allocates";
    }
}

std::size_t OpenDescriptors()
{
    fa::NoFailures quiet;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(HandleTableFailure, ACreateFileThatRunsOutOfMemoryAnswersInvalidAndLeavesNoDescriptorOpen)
{
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("k7140-out-of-memory-file-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path) << "bytes";
    const std::u16string name = Utf8ToWide(path.string());
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        const std::size_t open = OpenDescriptors();
        HANDLE file = INVALID_HANDLE_VALUE;
        SetLastError(0);
        reached = CallFailingAt(n, [&] {
            file = CreateFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        });
        if (reached) {
            EXPECT_EQ(INVALID_HANDLE_VALUE, file) << "failing at " << n;
            EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), GetLastError()) << "failing at " << n;
        }
        if (file != INVALID_HANDLE_VALUE) {
            char bytes[8] = {};
            DWORD read = 0;
            EXPECT_EQ(ReadFile(file, bytes, sizeof bytes, &read, nullptr), TRUE);
            EXPECT_EQ(std::string(bytes, read), "bytes");
            CloseHandle(file);
        }
        EXPECT_EQ(OpenDescriptors(), open) << "failing at " << n;
    }
    std::filesystem::remove(path);
}

}  // namespace
