#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/system/system.h"
#include "support/pump_until.h"

namespace {

TEST(SystemHandles, IdsAreNeverReusedAndTravelAsNumbers)
{
    HANDLE first = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(first, nullptr);
    const ULONG firstId = HandleToULong(first);
    EXPECT_EQ(ULongToHandle(firstId), first);
    ASSERT_TRUE(CloseHandle(first));

    // The closed id names nothing, and a later object never gets it.
    EXPECT_FALSE(SetEvent(ULongToHandle(firstId)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(ULongToHandle(firstId), 0), WAIT_FAILED);
    std::vector<HANDLE> later;
    for (int i = 0; i < 50; ++i) {
        later.push_back(CreateEvent(nullptr, FALSE, FALSE, nullptr));
        EXPECT_NE(HandleToULong(later.back()), firstId);
    }
    for (HANDLE h : later)
        CloseHandle(h);
    EXPECT_FALSE(CloseHandle(ULongToHandle(firstId)));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(SystemEvents, ManualResetStaysSignalledAutoResetLetsOneThrough)
{
    struct Row {
        BOOL manual;
        DWORD secondWait;
    };
    for (const Row row : {Row{TRUE, WAIT_OBJECT_0}, Row{FALSE, WAIT_TIMEOUT}}) {
        HANDLE event = CreateEvent(nullptr, row.manual, TRUE, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(event, 0), row.secondWait);
        ASSERT_TRUE(SetEvent(event));
        ASSERT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

TEST(SystemEvents, WaitForMultipleObjectsAnyAndAll)
{
    HANDLE events[2] = {CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
    // A wait for all that times out takes nothing: the second event is still signalled.
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
    for (HANDLE h : events)
        CloseHandle(h);
}

// A wait for all objects given one handle twice fails, as Windows fails it, and takes nothing:
// the auto-reset event it names stays signalled.
TEST(SystemEvents, AWaitForAllRefusesARepeatedHandle)
{
    HANDLE event = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    HANDLE other = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    const std::vector<std::vector<HANDLE>> lists = {{event, event}, {event, other, event}, {other, event, other}};
    for (const std::vector<HANDLE>& handles : lists) {
        const DWORD count = static_cast<DWORD>(handles.size());
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(count, handles.data(), TRUE, 0), WAIT_FAILED) << count;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << count;
        SetLastError(0);
        EXPECT_EQ(MsgWaitForMultipleObjects(count, handles.data(), TRUE, 0, QS_ALLINPUT), WAIT_FAILED) << count;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << count;
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    const HANDLE both[] = {event, other};
    SetEvent(event);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    for (HANDLE h : both)
        CloseHandle(h);
}

struct ThreadArgs {
    HANDLE go;
    DWORD id = 0;
};

DWORD WaitThenReport(LPVOID parameter)
{
    auto* args = static_cast<ThreadArgs*>(parameter);
    args->id = GetCurrentThreadId();
    WaitForSingleObject(args->go, INFINITE);
    return 42;
}

TEST(SystemThreads, HandleIsSignalledWithTheExitCodeWhenTheThreadEnds)
{
    ThreadArgs args{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReport, &args, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    SetEvent(args.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(args.id, id);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
    CloseHandle(args.go);
}

std::atomic<bool> g_detachedDone{false};

DWORD ReportDone(LPVOID parameter)
{
    WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
    g_detachedDone = true;
    return 0;
}

TEST(SystemThreads, ClosingTheHandleOfARunningThreadLeavesItRunning)
{
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, ReportDone, go, 0, nullptr);
    ASSERT_TRUE(CloseHandle(thread));
    SetEvent(go);
    EXPECT_TRUE(k7140::test::PumpUntil([] { return g_detachedDone.load(); }));
    CloseHandle(go);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

struct SectionArgs {
    CriticalSection* section;
    std::atomic<int> tried{-1};
};

DWORD TryEnterOnce(LPVOID parameter)
{
    auto* args = static_cast<SectionArgs*>(parameter);
    const BOOL entered = TryEnterCriticalSection(args->section->Get());
    if (entered)
        args->section->Leave();
    args->tried = entered;
    return 0;
}

TEST(SystemCriticalSection, OwnerMayEnterAgainOthersWaitUntilEveryEnterIsLeft)
{
    CriticalSection section;
    SectionArgs args{&section};
    auto tryFromOtherThread = [&] {
        HANDLE thread = CreateThread(nullptr, 0, TryEnterOnce, &args, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        return args.tried.load();
    };
    section.Enter();
    section.Enter();
    EXPECT_EQ(tryFromOtherThread(), FALSE);
    section.Leave();
    EXPECT_EQ(tryFromOtherThread(), FALSE);
    section.Leave();
    EXPECT_EQ(tryFromOtherThread(), TRUE);
}

}  // namespace
