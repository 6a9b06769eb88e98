// Calls into another thread's apartment when memory runs out part way: a call refused to its
// caller is never run later (its work refers to the caller's frame), a call the target may have
// taken is waited for, and a call whose work runs out of memory is answered, where its caller
// waited for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include "out_of_memory/failing_allocation.h"
#include "platform/com/apartment_internal.h"
#include "platform/com/call_wait_hook.h"
#include "platform/com/com_init.h"
#include "platform/system/kernel.h"
#include "platform/system/system.h"
#include "support/apartment_thread.h"
#include "support/pump_until.h"

namespace {

namespace fa = failing_allocation;
using com_apartment::Apartment;

using k7140::test::ApartmentThread;

// How many calls the apartment has been told of and not yet taken.
std::size_t Waiting(const std::shared_ptr<Apartment>& apartment)
{
    std::lock_guard guard(platform_kernel::Lock());
    return apartment->incoming.size();
}

// What a delivery came to: refused (CallIn's E_OUTOFMEMORY, PostIn's exception), after which the
// work never runs; answered S_OK, having run once; or handed over without waiting.
enum class Outcome { Refused, Answered, HandedOver };

struct Delivery {
    const char* name;
    Outcome (*deliver)(const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work);
};

const Delivery kDeliveries[] = {
    {"CallIn",
     [](const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work) {
         const HRESULT hr = com_apartment::CallIn(target, std::move(work));
         if (hr == S_OK)
             return Outcome::Answered;
         EXPECT_EQ(hr, E_OUTOFMEMORY);
         return Outcome::Refused;
     }},
    {"PostIn",
     [](const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work) {
         try {
             com_apartment::PostIn(target, std::move(work));
         } catch (const std::bad_alloc&) {
             return Outcome::Refused;
         }
         return Outcome::HandedOver;
     }},
};

TEST(ApartmentCallFailure, ACallRefusedForWantOfMemoryIsNeverRun)
{
    for (const Delivery& delivery : kDeliveries) {
        // The message that tells the apartment of a call allocates only where its queue needs
        // room: each phase posts so many messages before, on an apartment of its own.
        for (int phase = 0; phase < 16; ++phase) {
            bool reached = true;
            for (std::size_t n = 1; reached; ++n) {
                const ApartmentThread target;
                for (int k = 0; k < phase; ++k)
                    PostThreadMessage(target.ThreadId(), WM_NULL, 0, 0);
                std::atomic<int> runs{0};
                fa::FailNth(n);
                const Outcome outcome = delivery.deliver(target.Get(), [&runs] {
                    ++runs;
                    return S_OK;
                });
                fa::StopFailing();
                reached = fa::Failed();
                if (outcome == Outcome::Refused) {
                    ASSERT_EQ(Waiting(target.Get()), 0u) << delivery.name << " phase " << phase << " failing at " << n;
                }
                if (outcome == Outcome::Answered) {
                    EXPECT_EQ(runs.load(), 1);
                }
                // A call made after it, with memory enough, is answered after whatever came before.
                EXPECT_EQ(com_apartment::CallIn(target.Get(), [] { return S_OK; }), S_OK);
                EXPECT_EQ(runs.load(), outcome == Outcome::Refused ? 0 : 1)
                    << delivery.name << " phase " << phase << " failing at " << n;
            }
        }
    }
}

// A thread that has not waited yet has no waiter: its first call makes it, and everything else
// its wait needs, before the call is handed over. Where memory runs out there, the call is
// refused and never runs; the caller never leaves while its call can still run.
TEST(ApartmentCallFailure, ACallerWithNoKernelStateIsRefusedBeforeItsCallIsHandedOver)
{
    const ApartmentThread target;
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        const auto runs = std::make_shared<std::atomic<int>>(0);
        HRESULT hr = E_FAIL;
        bool threw = false;
        std::thread caller([&] {
            std::function<HRESULT()> work = [runs] {
                ++*runs;
                return S_OK;
            };
            fa::FailNth(n);
            try {
                hr = com_apartment::CallIn(target.Get(), std::move(work));
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            fa::StopFailing();
            reached = fa::Failed();
        });
        caller.join();
        // Whatever the target took runs before a later call is answered.
        EXPECT_EQ(com_apartment::CallIn(target.Get(), [] { return S_OK; }), S_OK);
        EXPECT_FALSE(threw) << "failing at " << n;
        if (hr == S_OK) {
            EXPECT_EQ(runs->load(), 1) << "failing at " << n;
        } else {
            EXPECT_EQ(hr, E_OUTOFMEMORY) << "failing at " << n;
            EXPECT_EQ(runs->load(), 0) << "failing at " << n;
        }
        EXPECT_EQ(Waiting(target.Get()), 0u);
    }
}

// How the notice of a call to the target fails, on the calling thread, once the call is queued.
struct NoticeFailure {
    const char* name;
    HRESULT refused;  // what a call withdrawn for it answers
    bool byMemory;    // the notice's allocation is armed to fail
    void (*arm)(DWORD targetThread);
};

const NoticeFailure kNoticeFailures[] = {
    {"the target's queue is full", RPC_E_DISCONNECTED, false,
     [](DWORD targetThread) {
         while (PostThreadMessage(targetThread, WM_NULL, 0, 0) != FALSE) {
         }
         EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
     }},
    {"memory runs out", E_OUTOFMEMORY, true,
     [](DWORD targetThread) {
         // Posts until a post needs room its queue lacks, and fails it: the next post, the
         // notice, needs that room too, and fails.
         for (;;) {
             fa::FailNth(1);
             try {
                 PostThreadMessage(targetThread, WM_NULL, 0, 0);
             } catch (const std::bad_alloc&) {
                 break;
             }
         }
         fa::FailNth(1);
     }},
};

// The target, waiting for a call of its own, takes a call from its incoming calls with no
// notice, and may do so before the caller learns that the notice failed: that call runs, and its
// caller waits for its answer, since its work refers to the caller's frame.
TEST(ApartmentCallFailure, ACallItsTargetTookBeforeItsNoticeFailedIsWaitedFor)
{
    for (const NoticeFailure& failure : kNoticeFailures) {
        SCOPED_TRACE(failure.name);
        const ApartmentThread third;
        const ApartmentThread target;
        const HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> targetWaits{false};
        std::atomic<bool> targetAnswered{false};
        com_apartment::PostIn(target.Get(), [&] {
            EXPECT_EQ(com_apartment::CallIn(third.Get(),
                                            [&] {
                                                targetWaits.store(true);
                                                // The deadline only ends a hang.
                                                WaitForSingleObject(release, 120000);
                                                return S_OK;
                                            }),
                      S_OK);
            targetAnswered.store(true);
            return S_OK;
        });
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return targetWaits.load(); }));

        std::atomic<int> runs{0};
        com_apartment::SetCallQueuedHook([&](DWORD called) {
            if (called != target.ThreadId())
                return;
            EXPECT_TRUE(k7140::test::PumpUntil([&] { return runs.load() != 0; }));
            failure.arm(called);
        });
        const HRESULT hr = com_apartment::CallIn(target.Get(), [&runs] {
            ++runs;
            return S_OK;
        });
        fa::StopFailing();
        com_apartment::SetCallQueuedHook(nullptr);
        EXPECT_EQ(fa::Failed(), failure.byMemory);
        EXPECT_EQ(hr, S_OK) << "refused as " << std::hex << failure.refused;
        EXPECT_EQ(runs.load(), 1);
        EXPECT_FALSE(targetAnswered.load());

        SetEvent(release);
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return targetAnswered.load(); }));
        // The target empties its queue again: there is room for its quit.
        ASSERT_TRUE(k7140::test::PumpUntil(
            [&] { return PostThreadMessage(target.ThreadId(), WM_NULL, 0, 0) != FALSE; }));
        CloseHandle(release);
    }
}

// A thread that could not enter its apartment stays outside, and enters it later.
TEST(ApartmentCallFailure, AThreadThatCannotEnterItsApartmentStaysOutside)
{
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        std::thread thread([&] {
            fa::FailNth(n);
            const HRESULT entered = CoInitialize(nullptr);
            fa::StopFailing();
            reached = fa::Failed();
            APTTYPE type{};
            APTTYPEQUALIFIER qualifier{};
            if (entered == S_OK) {
                EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
                CoUninitialize();
                return;
            }
            EXPECT_EQ(entered, E_OUTOFMEMORY) << "failing at " << n;
            EXPECT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
            EXPECT_EQ(CoInitialize(nullptr), S_OK);
            CoUninitialize();
        });
        thread.join();
    }
}

TEST(ApartmentCallFailure, ACallWhoseWorkRunsOutOfMemoryIsAnswered)
{
    const ApartmentThread target;
    EXPECT_EQ(com_apartment::CallIn(target.Get(), []() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    // The apartment serves no call of the caller any more (work handed over runs outside any).
    std::atomic<int> served{0};
    com_apartment::PostIn(target.Get(), [&served, caller = GetCurrentThreadId()] {
        served.store(com_apartment::ServesCallOf(caller) ? 1 : 2);
        return S_OK;
    });
    ASSERT_TRUE(k7140::test::PumpUntil([&] { return served.load() != 0; }));
    EXPECT_EQ(served.load(), 2);
    EXPECT_EQ(com_apartment::CallIn(target.Get(), [] { return S_OK; }), S_OK);
}

}  // namespace
