// Calls into another apartment racing what the target does meanwhile: its close, and its
// taking the call from a wait of its own while the caller withdraws it. Whichever comes first,
// a call is answered S_OK having run once, or refused having never run; none hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/com/apartment_internal.h"
#include "platform/com/com_init.h"
#include "platform/system/kernel.h"
#include "platform/system/system.h"
#include "support/pump_until.h"

namespace {

using com_apartment::Apartment;

// A thread in an apartment of its own that dispatches its messages until it is told to close,
// then leaves its apartment; the thread goes with the object.
class TargetThread {
public:
    TargetThread()
        : thread_([this] {
              CoInitialize(nullptr);
              apartment_ = com_apartment::Current();
              threadId_.store(GetCurrentThreadId());
              MSG msg{};
              while (!close_.load()) {
                  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                      DispatchMessage(&msg);
                  MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
              }
              CoUninitialize();
          })
    {
        k7140::test::PumpUntil([this] { return threadId_.load() != 0; });
    }
    ~TargetThread()
    {
        Close();
        thread_.join();
    }
    TargetThread(const TargetThread&) = delete;
    TargetThread& operator=(const TargetThread&) = delete;

    const std::shared_ptr<Apartment>& Get() const { return apartment_; }
    DWORD ThreadId() const { return threadId_.load(); }
    void Close() { close_.store(true); }

private:
    std::shared_ptr<Apartment> apartment_;  // written before threadId_
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> close_{false};
    std::thread thread_;
};

TEST(ApartmentCallRace, ACallRacingTheTargetsCloseRunsOnceOrIsRefused)
{
    constexpr int kRounds = 40;
    constexpr int kCallers = 3;
    for (int round = 0; round < kRounds; ++round) {
        TargetThread target;
        std::atomic<int> answered{0};
        std::vector<std::thread> callers;
        for (int c = 0; c < kCallers; ++c) {
            callers.emplace_back([&, c] {
                // Half the callers are apartments themselves, whose wait serves calls.
                if (c % 2 == 0)
                    CoInitialize(nullptr);
                for (;;) {
                    std::atomic<int> runs{0};
                    const HRESULT hr = com_apartment::CallIn(target.Get(), [&runs] {
                        ++runs;
                        return S_OK;
                    });
                    if (hr == S_OK) {
                        EXPECT_EQ(runs.load(), 1);
                    } else {
                        EXPECT_EQ(hr, RPC_E_DISCONNECTED);
                        EXPECT_EQ(runs.load(), 0);
                        break;
                    }
                    ++answered;
                }
                if (c % 2 == 0)
                    CoUninitialize();
            });
        }
        // The close comes after a few calls of this round, while the callers go on calling.
        while (answered.load() < round % 7)
            std::this_thread::yield();
        target.Close();
        for (std::thread& caller : callers)
            caller.join();
    }
}

// Callers withdraw calls they could not tell the target of (its queue is full) while the
// target, waiting for a call of its own, takes them from its incoming calls: several callers
// at once keep the target taking while each withdraws.
TEST(ApartmentCallRace, ACallTheTargetTakesWhileItIsWithdrawnRunsOnceOrIsRefused)
{
    constexpr int kRounds = 3;
    constexpr int kCallers = 4;
    constexpr int kCallsEach = 100;
    TargetThread target;
    TargetThread third;
    const HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> ranOutcomes{0};
    std::atomic<int> refusedOutcomes{0};
    for (int round = 0; round < kRounds; ++round) {
        ResetEvent(release);
        std::atomic<bool> targetWaits{false};
        std::atomic<bool> targetsCallAnswered{false};
        // The target calls the third apartment, whose work holds the target in its wait.
        com_apartment::PostIn(target.Get(), [&] {
            com_apartment::CallIn(third.Get(), [&] {
                targetWaits.store(true);
                WaitForSingleObject(release, INFINITE);
                return S_OK;
            });
            targetsCallAnswered.store(true);
            return S_OK;
        });
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return targetWaits.load(); }));
        while (PostThreadMessage(target.ThreadId(), WM_NULL, 0, 0) != FALSE) {
        }
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
        std::vector<std::thread> callers;
        for (int c = 0; c < kCallers; ++c) {
            callers.emplace_back([&] {
                for (int k = 0; k < kCallsEach; ++k) {
                    auto runs = std::make_shared<std::atomic<int>>(0);
                    const HRESULT hr = com_apartment::CallIn(target.Get(), [runs] {
                        ++*runs;
                        return S_OK;
                    });
                    if (hr == S_OK) {
                        EXPECT_EQ(runs->load(), 1);
                        ++ranOutcomes;
                    } else {
                        EXPECT_EQ(hr, RPC_E_DISCONNECTED);
                        EXPECT_EQ(runs->load(), 0);
                        ++refusedOutcomes;
                    }
                }
            });
        }
        for (std::thread& caller : callers)
            caller.join();
        SetEvent(release);
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return targetsCallAnswered.load(); }));
    }
    // A call refused is never run later, when the target serves again: every one run ran
    // before its caller's answer, so the counts above stay as they are.
    EXPECT_EQ(com_apartment::CallIn(target.Get(), [] { return S_OK; }), S_OK);
    CloseHandle(release);
    // Both ways of the race are taken on most runs; neither decides the test.
    RecordProperty("ran", ranOutcomes.load());
    RecordProperty("refused", refusedOutcomes.load());
}

}  // namespace
