// The called apartment's side when its memory runs out: serving a call needs no memory of its
// own, so work handed over runs even then, and a call is answered by what its work did. A
// thread's first served call is where a list kept for the thread would first have to grow.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>

#include "out_of_memory/failing_allocation.h"
#include "platform/com/apartment_internal.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"
#include "support/apartment_thread.h"
#include "support/pump_until.h"

namespace {

namespace fa = failing_allocation;
using com_apartment::Apartment;

// A new thread in an apartment of its own that dispatches its messages until it is told to
// quit. While armed, the next message it dispatches runs with its first allocation failing.
class FailingTarget {
public:
    FailingTarget()
        : thread_([] {},
                  [this](const MSG& msg) {
                      const bool armed = armed_.exchange(false);
                      if (armed)
                          fa::FailNth(1);
                      DispatchMessage(&msg);
                      if (armed) {
                          fa::StopFailing();
                          failed_.store(fa::Failed());
                      }
                  })
    {
    }

    const std::shared_ptr<Apartment>& Get() const { return thread_.Get(); }
    void ArmForNextMessage() { armed_.store(true); }
    bool AllocationFailed() const { return failed_.load(); }

private:
    std::atomic<bool> armed_{false};
    std::atomic<bool> failed_{false};
    k7140::test::ApartmentThread thread_;  // made after the flags its messages read
};

TEST(ApartmentServeFailure, AThreadsFirstServedCallNeedsNoMemory)
{
    // Work handed over without waiting: nobody could be told it was dropped.
    {
        FailingTarget target;
        std::atomic<int> runs{0};
        target.ArmForNextMessage();
        com_apartment::PostIn(target.Get(), [&runs] {
            ++runs;
            return S_OK;
        });
        // Work posted after it runs after it: once it has, the first had its turn.
        std::atomic<bool> later{false};
        com_apartment::PostIn(target.Get(), [&later] {
            later.store(true);
            return S_OK;
        });
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return later.load(); }));
        EXPECT_EQ(runs.load(), 1);
        EXPECT_FALSE(target.AllocationFailed());
    }
    // A call: its work runs and answers.
    {
        FailingTarget target;
        std::atomic<int> runs{0};
        target.ArmForNextMessage();
        EXPECT_EQ(com_apartment::CallIn(target.Get(),
                                        [&runs] {
                                            ++runs;
                                            return S_OK;
                                        }),
                  S_OK);
        EXPECT_EQ(runs.load(), 1);
        EXPECT_FALSE(target.AllocationFailed());
    }
}

// A call back into this apartment, served while this thread waits for its own call, whose
// work runs out of memory: its caller is answered E_OUTOFMEMORY, and this thread's wait goes on
// to the answer of its own call (an exception out of the wait would leave that call running
// on work that refers to this frame).
TEST(ApartmentServeFailure, ACallServedInAWaitThatRunsOutOfMemoryIsAnswered)
{
    CoInitialize(nullptr);
    {
        const std::shared_ptr<Apartment> here = com_apartment::Current();
        FailingTarget target;
        std::atomic<bool> finished{false};
        const HRESULT hr = com_apartment::CallIn(target.Get(), [&]() -> HRESULT {
            const HRESULT back = com_apartment::CallIn(here, []() -> HRESULT { throw std::bad_alloc(); });
            finished.store(true);
            return back;
        });
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        EXPECT_TRUE(finished.load());
        EXPECT_EQ(com_apartment::ServedCallerThread(), 0u);
    }
    CoUninitialize();
}

}  // namespace
