#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/kernel.h"
#include "platform/system/system.h"
#include "support/pump_until.h"

namespace {

// Empties the calling thread's queue and its timers' backlog from earlier tests.
void Drain()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(SystemMessages, PostingNeedsAQueueAndKeepsOrder)
{
    struct Args {
        DWORD id = 0;
        HANDLE ready;
        HANDLE go;
        std::vector<UINT> seen;
    } args{0, CreateEvent(nullptr, TRUE, FALSE, nullptr), CreateEvent(nullptr, TRUE, FALSE, nullptr), {}};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            WaitForSingleObject(a->go, INFINITE);
            MSG msg;
            PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
            SetEvent(a->ready);
            BOOL got;
            while ((got = GetMessage(&msg, nullptr, 0, 0)) != 0)
                a->seen.push_back(msg.message);
            return static_cast<DWORD>(msg.wParam);
        },
        &args, 0, &args.id);
    // No queue yet: posting fails.
    EXPECT_FALSE(PostThreadMessage(args.id, WM_USER + 1, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    SetEvent(args.go);
    WaitForSingleObject(args.ready, INFINITE);
    for (UINT m : {WM_USER + 1, WM_USER + 2, WM_USER + 3})
        EXPECT_TRUE(PostThreadMessage(args.id, m, 0, 0));
    EXPECT_TRUE(PostThreadMessage(args.id, WM_QUIT, 7, 0));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(args.seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    // The queue ended with its thread.
    EXPECT_FALSE(PostThreadMessage(args.id, WM_USER, 0, 0));
    for (HANDLE h : {thread, args.ready, args.go})
        CloseHandle(h);
}

TEST(SystemMessages, PeekFiltersRemovesOnRequestAndQuitComesLast)
{
    Drain();
    PostQuitMessage(3);
    PostMessage(nullptr, WM_USER + 5, 1, 2);
    PostThreadMessage(GetCurrentThreadId(), WM_APP, 0, 0);
    MSG msg{};
    // Without removal the message stays; a range picks the matching one first.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_APP);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 5u);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    std::vector<UINT> order;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        order.push_back(msg.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 5, WM_APP, WM_QUIT}));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    // WM_QUIT is a thread message: a filter for one window does not take it.
    PostQuitMessage(4);
    const HWND window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0x1234));
    EXPECT_FALSE(PeekMessage(&msg, window, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);
}

TEST(SystemMessages, MsgWaitSeesOnlyInputThatIsNewSinceTheLastLook)
{
    Drain();
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    PostMessage(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // Looked at, not removed: no longer new.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    SetEvent(event);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);

    // Input posted from another thread ends a wait without time-out: the other thread posts
    // once this one sleeps in it.
    ResetEvent(event);
    struct Args {
        DWORD target;
        std::shared_ptr<platform_kernel::Waiter> waiter;
    } args{GetCurrentThreadId(), platform_kernel::CurrentWaiter()};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            for (;;) {
                {
                    std::lock_guard guard(platform_kernel::Lock());
                    if (a->waiter->Sleeping())
                        break;
                }
                std::this_thread::yield();
            }
            PostThreadMessage(a->target, WM_USER + 9, 0, 0);
            return 0;
        },
        &args, 0, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(event);
    Drain();
}

TEST(SystemMessages, MsgWaitForAllNeedsEveryHandleAndInputTogether)
{
    Drain();
    HANDLE events[] = {CreateEvent(nullptr, TRUE, TRUE, nullptr), CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    // Input alone, or input with only some of the handles, does not end the wait.
    PostMessage(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, TRUE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    // Every handle but no new input: still waiting.
    SetEvent(events[1]);
    Drain();
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, TRUE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    PostMessage(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, TRUE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    Drain();
    // The queue takes one of the slots.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS, events[0]);
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    for (HANDLE h : events)
        CloseHandle(h);
}

TEST(SystemMessages, TranslateMessageAnswersForEveryKeyMessage)
{
    const struct {
        UINT message;
        BOOL answer;
    } rows[] = {{WM_KEYDOWN, TRUE}, {WM_KEYUP, TRUE},  {WM_SYSKEYDOWN, TRUE},
                {WM_SYSKEYUP, TRUE}, {WM_CHAR, FALSE}, {WM_USER, FALSE}};
    for (const auto& row : rows) {
        const MSG msg{nullptr, row.message, 0, 0, 0, {0, 0}};
        EXPECT_EQ(TranslateMessage(&msg), row.answer) << row.message;
    }
    EXPECT_FALSE(TranslateMessage(nullptr));
}

// Waits, taking nothing from the queue, until a tick of one of its timers is due; false only
// when none comes for far longer than any timer here runs.
bool ATickIsDue()
{
    const DWORD start = GetTickCount();
    MSG msg;
    while (!PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
        if (GetTickCount() - start > 20000)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_TIMER);
    }
    return true;
}

std::vector<UINT_PTR> g_ticks;
void RecordTick(HWND, UINT message, UINT_PTR id, DWORD)
{
    EXPECT_EQ(message, WM_TIMER);
    g_ticks.push_back(id);
}

TEST(SystemTimers, TicksComeWhenTheQueueIsOtherwiseEmpty)
{
    Drain();
    g_ticks.clear();
    const UINT_PTR id = SetTimer(nullptr, 0, 10, RecordTick);
    ASSERT_NE(id, 0u);
    MSG msg;
    ASSERT_TRUE(k7140::test::PumpUntil([&] { return g_ticks.size() >= 2; }));
    EXPECT_EQ(g_ticks.front(), id);

    // A due timer waits behind posted messages.
    ASSERT_TRUE(ATickIsDue());
    PostMessage(nullptr, WM_USER + 1, 0, 0);
    PostMessage(nullptr, WM_USER + 2, 0, 0);
    std::vector<UINT> order;
    while (order.size() < 3 && GetMessage(&msg, nullptr, 0, 0))
        order.push_back(msg.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_TIMER}));

    // A tick taken before KillTimer reaches nobody.
    ASSERT_TRUE(ATickIsDue());
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(KillTimer(nullptr, id));
    const auto before = g_ticks.size();
    DispatchMessage(&msg);
    EXPECT_EQ(g_ticks.size(), before);
    EXPECT_FALSE(KillTimer(nullptr, id));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST(SystemTimers, SettingAThreadTimerAgainKeepsItsId)
{
    const UINT_PTR id = SetTimer(nullptr, 0, 1000, RecordTick);
    EXPECT_EQ(SetTimer(nullptr, id, 2000, RecordTick), id);
    const UINT_PTR other = SetTimer(nullptr, 0, 1000, RecordTick);
    EXPECT_NE(other, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_TRUE(KillTimer(nullptr, other));
}

// A stand-in window layer: one window, owned by the thread that installs it.
DWORD g_windowThread = 0;
std::vector<UINT> g_windowMessages;
HWND const kWindow = reinterpret_cast<HWND>(0x1234);

TEST(SystemMessages, PostMessageToAWindowGoesThroughTheWindowLayer)
{
    Drain();
    EXPECT_FALSE(PostMessage(kWindow, WM_USER, 0, 0));
    static const WindowLayerHooks hooks{
        [](HWND window) -> DWORD { return window == kWindow ? g_windowThread : 0; },
        [](const MSG& msg) -> LRESULT {
            g_windowMessages.push_back(msg.message);
            return 1;
        },
        nullptr, nullptr};
    g_windowThread = GetCurrentThreadId();
    g_windowMessages.clear();
    const WindowLayerHooks* installed = SetWindowLayerHooks(&hooks);
    EXPECT_TRUE(PostMessage(kWindow, WM_USER + 3, 0, 0));
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x99), WM_USER, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, kWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, kWindow);
    EXPECT_EQ(DispatchMessage(&msg), 1);
    EXPECT_EQ(g_windowMessages, std::vector<UINT>{WM_USER + 3});
    SetWindowLayerHooks(installed);
}

// A wait made by a thread-local object's destructor on a thread that CreateThread did not
// start, after the thread's own waiter and queue went with its storage (as a COM apartment
// left open on a process's main thread closes): the message posted to it meets the wait.
struct LateWait {
    bool getMessage = false;
    std::atomic<bool> ready{false};
    std::atomic<bool> done{false};
    std::atomic<DWORD> threadId{0};
    std::shared_ptr<platform_kernel::Waiter> waiter;  // written before ready
    std::atomic<DWORD> answer{WAIT_FAILED};
    std::atomic<UINT> message{0};
};

struct WaitsWhenTheThreadEnds {
    LateWait* late = nullptr;
    ~WaitsWhenTheThreadEnds()
    {
        if (late == nullptr)
            return;
        MSG msg{};
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        late->threadId = GetCurrentThreadId();
        late->waiter = platform_kernel::CurrentWaiter();
        late->ready = true;
        if (late->getMessage) {
            late->answer = static_cast<DWORD>(GetMessage(&msg, nullptr, 0, 0));
            late->message = msg.message;
        } else {
            late->answer = MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_ALLINPUT);
        }
        late->done = true;
    }
};
thread_local WaitsWhenTheThreadEnds t_waitsWhenTheThreadEnds;

bool SleepsIn(const LateWait& late)
{
    if (!late.ready.load())
        return false;
    std::lock_guard guard(platform_kernel::Lock());
    return late.waiter->Sleeping();
}

TEST(SystemMessages, AWaitOfAThreadLocalsDestructorMeetsWhatIsPostedToIt)
{
    for (const bool getMessage : {false, true}) {
        // Kept for the process's life: a thread that never wakes is left behind.
        auto* late = new LateWait;
        late->getMessage = getMessage;
        std::thread thread([late] {
            t_waitsWhenTheThreadEnds.late = late;  // made first, so that it goes last
            MSG msg;
            PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's waiter and queue
        });
        const bool sleeping = k7140::test::PumpUntil([&] { return SleepsIn(*late); });
        EXPECT_TRUE(sleeping) << getMessage;
        if (late->ready.load()) {
            EXPECT_TRUE(PostThreadMessage(late->threadId, WM_USER + 5, 0, 0)) << getMessage;
        }
        if (!sleeping || !k7140::test::PumpUntil([&] { return late->done.load(); })) {
            ADD_FAILURE() << "the wait did not meet the post " << getMessage;
            thread.detach();
            continue;
        }
        thread.join();
        EXPECT_EQ(late->answer.load(), getMessage ? static_cast<DWORD>(TRUE) : WAIT_OBJECT_0) << getMessage;
        if (getMessage) {
            EXPECT_EQ(late->message.load(), WM_USER + 5);
        }
        delete late;
    }
}

}  // namespace
