// Who a change of kernel state wakes: only the threads that wait on what changed. Each
// sleeping thread's waiter counts its wake-ups, so a test can see that a thread it did not
// mean to wake slept on.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/system/kernel.h"
#include "platform/system/system.h"
#include "support/pump_until.h"

namespace {

using k7140::test::PumpUntil;
using platform_kernel::Waiter;

// One thread that makes one wait; the test sees its waiter, whether it sleeps, and its answer.
class WaitingThread {
public:
    explicit WaitingThread(std::function<DWORD()> wait)
        : thread_([this, wait = std::move(wait)] {
              threadId_ = GetCurrentThreadId();
              waiter_ = platform_kernel::CurrentWaiter();
              started_.store(true);
              const DWORD answer = wait();
              answer_.store(answer);
              done_.store(true);
          })
    {
    }
    ~WaitingThread() { thread_.join(); }

    bool Sleeping() const
    {
        if (!started_.load())
            return false;
        std::lock_guard guard(platform_kernel::Lock());
        return waiter_->Sleeping();
    }
    std::uint64_t Wakeups() const
    {
        std::lock_guard guard(platform_kernel::Lock());
        return waiter_->Wakeups();
    }
    bool Done() const { return done_.load(); }
    DWORD Answer() const { return answer_.load(); }
    DWORD ThreadId() const { return threadId_.load(); }

private:
    std::shared_ptr<Waiter> waiter_;  // the thread's own, written before started_
    std::atomic<bool> started_{false};
    std::atomic<DWORD> threadId_{0};
    std::atomic<DWORD> answer_{WAIT_FAILED};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

bool AllSleeping(const std::vector<std::unique_ptr<WaitingThread>>& threads)
{
    for (const auto& thread : threads)
        if (!thread->Sleeping())
            return false;
    return true;
}

std::vector<std::uint64_t> WakeupsOf(const std::vector<std::unique_ptr<WaitingThread>>& threads)
{
    std::vector<std::uint64_t> wakeups;
    for (const auto& thread : threads)
        wakeups.push_back(thread->Wakeups());
    return wakeups;
}

TEST(SystemWaitWakeups, ASignalWakesOnlyAWaiterOfItsObject)
{
    HANDLE shared = CreateEvent(nullptr, FALSE, FALSE, nullptr);  // auto-reset: one waiter goes
    HANDLE other = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    constexpr int kSharing = 4;
    std::vector<std::unique_ptr<WaitingThread>> threads;
    for (int i = 0; i < kSharing; ++i)
        threads.push_back(std::make_unique<WaitingThread>([shared] { return WaitForSingleObject(shared, INFINITE); }));
    threads.push_back(std::make_unique<WaitingThread>([other] { return WaitForSingleObject(other, INFINITE); }));
    threads.push_back(std::make_unique<WaitingThread>([] {
        MSG msg;
        return static_cast<DWORD>(GetMessage(&msg, nullptr, 0, 0));
    }));
    ASSERT_TRUE(PumpUntil([&] { return AllSleeping(threads); }));
    const std::vector<std::uint64_t> before = WakeupsOf(threads);

    ASSERT_TRUE(SetEvent(shared));
    ASSERT_TRUE(PumpUntil([&] {
        int done = 0;
        for (const auto& thread : threads)
            done += thread->Done() ? 1 : 0;
        return done == 1;
    }));
    int woken = -1;
    for (int i = 0; i < static_cast<int>(threads.size()); ++i)
        if (threads[i]->Done())
            woken = i;
    ASSERT_GE(woken, 0);
    ASSERT_LT(woken, kSharing);
    EXPECT_EQ(threads[woken]->Answer(), WAIT_OBJECT_0);
    EXPECT_EQ(threads[woken]->Wakeups(), before[woken] + 1);
    for (int i = 0; i < static_cast<int>(threads.size()); ++i) {
        if (i == woken)
            continue;
        EXPECT_TRUE(threads[i]->Sleeping()) << i;
        EXPECT_EQ(threads[i]->Wakeups(), before[i]) << i;
    }

    // A posted message wakes the queue's own thread and nobody else.
    const auto beforePost = WakeupsOf(threads);
    WaitingThread& reader = *threads.back();
    ASSERT_TRUE(PostThreadMessage(reader.ThreadId(), WM_USER, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return reader.Done(); }));
    EXPECT_EQ(reader.Answer(), static_cast<DWORD>(TRUE));
    for (int i = 0; i + 1 < static_cast<int>(threads.size()); ++i) {
        if (i != woken) {
            EXPECT_EQ(threads[i]->Wakeups(), beforePost[i]) << i;
        }
    }

    for (int i = 1; i < kSharing; ++i)
        SetEvent(shared);
    SetEvent(other);
    threads.clear();
    CloseHandle(shared);
    CloseHandle(other);
}

TEST(SystemWaitWakeups, AnAutoResetEventGoesToAWaitThatCanTakeIt)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE never = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The wait for all sleeps first, so it is the first the event looks at.
    const HANDLE both[2] = {event, never};
    WaitingThread all([&] { return WaitForMultipleObjects(2, both, TRUE, INFINITE); });
    ASSERT_TRUE(PumpUntil([&] { return all.Sleeping(); }));
    WaitingThread single([&] { return WaitForSingleObject(event, INFINITE); });
    ASSERT_TRUE(PumpUntil([&] { return single.Sleeping(); }));
    const std::uint64_t allBefore = all.Wakeups();

    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(PumpUntil([&] { return single.Done(); }));
    EXPECT_EQ(single.Answer(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // taken, not left signalled
    EXPECT_TRUE(all.Sleeping());
    EXPECT_EQ(all.Wakeups(), allBefore);

    // The other object alone does not complete the wait for all either, and is not taken.
    ASSERT_TRUE(SetEvent(never));
    EXPECT_TRUE(all.Sleeping());
    EXPECT_EQ(all.Wakeups(), allBefore);

    // Both together do, and the wait takes both.
    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(PumpUntil([&] { return all.Done(); }));
    EXPECT_EQ(all.Answer(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    CloseHandle(event);
    CloseHandle(never);
}

TEST(SystemWaitWakeups, AManualResetEventEndsEveryWaitOnIt)
{
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::unique_ptr<WaitingThread>> threads;
    for (int i = 0; i < 3; ++i)
        threads.push_back(std::make_unique<WaitingThread>([event] { return WaitForSingleObject(event, INFINITE); }));
    ASSERT_TRUE(PumpUntil([&] { return AllSleeping(threads); }));
    ASSERT_TRUE(SetEvent(event));
    for (const auto& thread : threads) {
        ASSERT_TRUE(PumpUntil([&] { return thread->Done(); }));
        EXPECT_EQ(thread->Answer(), WAIT_OBJECT_0);
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    threads.clear();
    CloseHandle(event);
}

}  // namespace
