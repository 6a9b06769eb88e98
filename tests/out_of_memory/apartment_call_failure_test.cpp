// Calls into another thread's apartment when memory runs out part way: a call that leaves its
// caller with an exception is never run later (its work refers to the caller's frame), and a
// call whose work runs out of memory is answered, where its caller waited for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>

#include "out_of_memory/failing_allocation.h"
#include "platform/com/apartment_internal.h"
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

struct Delivery {
    const char* name;
    // Hands work to the apartment; true when the work is sure to have run once it answers.
    bool (*deliver)(const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work);
};

const Delivery kDeliveries[] = {
    {"CallIn",
     [](const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work) {
         EXPECT_EQ(com_apartment::CallIn(target, std::move(work)), S_OK);
         return true;
     }},
    {"PostIn",
     [](const std::shared_ptr<Apartment>& target, std::function<HRESULT()> work) {
         com_apartment::PostIn(target, std::move(work));
         return false;
     }},
};

TEST(ApartmentCallFailure, ACallThatLeavesWithAnExceptionIsNeverRun)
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
                bool threw = false;
                bool ranAtAnswer = false;
                fa::FailNth(n);
                try {
                    ranAtAnswer = delivery.deliver(target.Get(), [&runs] {
                        ++runs;
                        return S_OK;
                    });
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                fa::StopFailing();
                reached = fa::Failed();
                if (threw) {
                    ASSERT_EQ(Waiting(target.Get()), 0u) << delivery.name << " phase " << phase << " failing at " << n;
                }
                if (ranAtAnswer) {
                    EXPECT_EQ(runs.load(), 1);
                }
                // A call made after it, with memory enough, is answered after whatever came before.
                EXPECT_EQ(com_apartment::CallIn(target.Get(), [] { return S_OK; }), S_OK);
                EXPECT_EQ(runs.load(), threw ? 0 : 1) << delivery.name << " phase " << phase << " failing at " << n;
            }
        }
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
