// The DTM's worker stopped while memory runs out, each allocation of the stopping thread in
// turn: the quit message may not be posted then, and the worker thread still ends (a thread
// left running holds the worker's object and its queue for good).
#include <gtest/gtest.h>

#include "dtm/worker_link.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

namespace fa = failing_allocation;

// The worker's queue takes more memory every few messages: a few more posted before the stop
// make the quit message the one that needs it.
TEST(WorkerStopOutOfMemory, TheThreadEndsWhicheverAllocationFails)
{
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    for (int before = 0; before < 12; ++before) {
        for (std::size_t n = 1;; ++n) {
            WorkerLink link;
            ASSERT_EQ(S_OK, link.Start(nullptr));
            const DWORD thread = link.ThreadId();
            for (int i = 0; i < before; ++i)
                ASSERT_TRUE(PostThreadMessage(thread, WM_NULL, 0, 0));
            fa::FailNth(n);
            CallbackBoundary([&] { link.StopWorkerThread(); });
            fa::StopFailing();
            EXPECT_FALSE(link.HasThread()) << before << " posted, allocation " << n;
            // A thread that ended has no queue left to post to.
            EXPECT_TRUE(PumpUntil([&] { return !PostThreadMessage(thread, WM_NULL, 0, 0); }, 10000))
                << before << " posted, allocation " << n << ": the worker thread goes on";
            if (!fa::Failed() || HasFailure())
                break;
        }
    }
    CoUninitialize();
}

}  // namespace
}  // namespace k7140::test
