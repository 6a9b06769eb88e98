// A call whose work throws, as an object's method without a boundary of its own would: the
// called apartment answers its caller a failure, as COM's stubs answer a server's fault, and no
// exception leaves the thread that served it, neither its dispatch nor a wait of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/com/apartment_internal.h"
#include "platform/system/system.h"
#include "support/apartment_thread.h"
#include "support/pump_until.h"

namespace {

using k7140::test::ApartmentThread;
using k7140::test::PumpUntil;

struct Thrown {
    const char* name;
    HRESULT (*work)();
    HRESULT answered;
};

const Thrown kThrown[] = {
    {"std::bad_alloc", []() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY},
    {"std::runtime_error", []() -> HRESULT { throw std::runtime_error("fault"); }, RPC_E_SERVERFAULT},
    {"a value of no exception class", []() -> HRESULT { throw 7; }, RPC_E_SERVERFAULT},
};

TEST(ApartmentThrownWork, ACallServedFromTheQueueIsAnsweredAFailure)
{
    const ApartmentThread target;
    for (const Thrown& thrown : kThrown) {
        SCOPED_TRACE(thrown.name);
        EXPECT_EQ(com_apartment::CallIn(target.Get(), thrown.work), thrown.answered);
        // The thread serves on, outside any call.
        DWORD servedFor = 1;
        EXPECT_EQ(com_apartment::CallIn(target.Get(),
                                        [&servedFor] {
                                            servedFor = com_apartment::ServedCallerThread();
                                            return S_OK;
                                        }),
                  S_OK);
        EXPECT_EQ(servedFor, GetCurrentThreadId());
    }
}

// The target serves the call inside its wait for a call of its own to a third apartment, which
// holds it: the thrown work's caller is answered, and the target keeps waiting for its own call
// (whose work refers to its frame) until that is answered.
TEST(ApartmentThrownWork, ACallServedInTheTargetsOwnWaitIsAnsweredAndTheWaitGoesOn)
{
    for (const Thrown& thrown : kThrown) {
        SCOPED_TRACE(thrown.name);
        const ApartmentThread third;
        const ApartmentThread target;
        const HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> targetWaits{false};
        std::atomic<bool> targetAnswered{false};
        std::atomic<HRESULT> targetResult{E_FAIL};
        com_apartment::PostIn(target.Get(), [&] {
            targetResult.store(com_apartment::CallIn(third.Get(), [&] {
                targetWaits.store(true);
                // The deadline only ends a hang.
                WaitForSingleObject(release, 120000);
                return S_OK;
            }));
            targetAnswered.store(true);
            return S_OK;
        });
        ASSERT_TRUE(PumpUntil([&] { return targetWaits.load(); }));

        EXPECT_EQ(com_apartment::CallIn(target.Get(), thrown.work), thrown.answered);
        EXPECT_FALSE(targetAnswered.load());

        SetEvent(release);
        ASSERT_TRUE(PumpUntil([&] { return targetAnswered.load(); }));
        EXPECT_EQ(targetResult.load(), S_OK);
        CloseHandle(release);
    }
}

}  // namespace
