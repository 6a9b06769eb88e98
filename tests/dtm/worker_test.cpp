#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "dtm/dtm_thread.h"
#include "dtm/worker_link.h"
#include "dtm/worker_events.h"
#include "dtm/worker_request_record.h"
#include "dtm/worker_timer_table.h"
#include "dtm/worker_fake_dtm.h"
#include "lib/frame_container.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"
#include "support/pump_until.h"

namespace k7140 {
namespace {

using test::FakeDtm;
using test::PumpUntil;

std::atomic<int> g_liveWorkers{0};

// The worker with a tick counter in place of the cyclic reads; its jobs run out of memory
// while throwInJobs is set.
class TestWorker : public DtmThread {
public:
    TestWorker() { ++g_liveWorkers; }
    ~TestWorker() override { --g_liveWorkers; }
    std::atomic<int> ticks{0};
    std::atomic<bool> throwInJobs{false};

protected:
    HRESULT RunCyclicReads(DWORD) override
    {
        ++ticks;
        if (throwInJobs)
            throw std::bad_alloc();
        return S_OK;
    }
    HRESULT OnlineParamUploadEvent() override
    {
        if (throwInJobs)
            throw std::bad_alloc();
        return DtmThread::OnlineParamUploadEvent();
    }
};

std::vector<TestWorker*> g_workers;

HRESULT MakeTestWorker(IWorkerThread** worker)
{
    ComObject<TestWorker>* object = nullptr;
    const HRESULT hr = ComObject<TestWorker>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    g_workers.push_back(object);
    *worker = static_cast<IWorkerThread*>(object);
    return S_OK;
}

HRESULT FailToMakeWorker(IWorkerThread**) { return E_OUTOFMEMORY; }
HRESULT ThrowInsteadOfWorker(IWorkerThread**) { throw std::bad_alloc(); }

ScopedVariant Request(const OLECHAR* invokeId)
{
    WorkerRequestRecord record(invokeId, u"/device");
    ScopedVariant data;
    SaveRecordToVariant(record, data.Receive());
    return data;
}

class Worker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        g_workers.clear();
        dtm_ = FakeDtm::Create(&fake_);
        frame::FrameSettings settings;
        settings.schemaPath = u"/schemas";
        ASSERT_EQ(ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container_.GetAddressOf()), frame_,
                                                                   settings),
                  S_OK);
        link_.factory = &MakeTestWorker;
        ASSERT_EQ(link_.Start(dtm_.Get()), S_OK);
        ASSERT_EQ(link_.SendWorkerEventUnknown(2, container_.Get()), S_OK);
    }
    void TearDown() override
    {
        link_.StopWorkerThread();
        EXPECT_EQ(frame_->OffThreadCalls(), 0u);
        EXPECT_EQ(g_liveWorkers, 0);
        dtm_.Reset();
        container_.Reset();
        CoUninitialize();
    }

    HRESULT Send(ULONG code, const VARIANT& data) { return link_.SendWorkerEvent(code, data); }
    HRESULT Send(ULONG code, const OLECHAR* text) { return Send(code, ScopedVariant(text)); }
    // A marker message through the queue: once it has arrived, everything queued before it ran.
    void Drain()
    {
        const auto before = frame_->CallsOf("OnErrorMessage").size();
        ASSERT_EQ(Send(17, u"marker"), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return frame_->CallsOf("OnErrorMessage").size() > before; }));
    }

    WorkerLink link_;
    FakeDtm* fake_ = nullptr;
    ComPtr<IStateControl> dtm_;
    ComPtr<IFdtContainer> container_;
    std::shared_ptr<frame::CallLog> frame_ = std::make_shared<frame::CallLog>();
};

TEST_F(Worker, QueuedEventsReachTheFrameInOrderAfterTheCallOnTheFramesThread)
{
    ASSERT_EQ(Send(17, u"first"), S_OK);
    // An event reaches the frame only after the call that queued it has returned.
    EXPECT_EQ(frame_->Count(), 0u);
    ASSERT_EQ(Send(16, u"<change/>"), S_OK);
    ASSERT_EQ(Send(14, ScopedVariant()), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return frame_->Count() >= 3; }));
    const auto events = frame_->Calls();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].method, "OnErrorMessage");
    EXPECT_EQ(events[0].text, u"first");
    EXPECT_EQ(events[1].method, "OnParameterChanged");
    EXPECT_EQ(events[2].method, "OnPreparedToRelease");
    for (const auto& event : events)
        EXPECT_EQ(event.systemTag, u"TT-101");
}

TEST_F(Worker, StopCarriesOutWhatWasQueuedAndEndsTheThread)
{
    ASSERT_EQ(Send(17, u"last words"), S_OK);
    EXPECT_TRUE(link_.StopWorkerThread());
    EXPECT_EQ(frame_->CallsOf("OnErrorMessage").size(), 1u);
    EXPECT_EQ(g_liveWorkers, 0);
    EXPECT_FALSE(link_.HasThread());
    EXPECT_EQ(Send(17, u"too late"), E_FAIL);
    EXPECT_TRUE(link_.StopWorkerThread());
}

TEST_F(Worker, CodesOutsideTheTableAndTheOnlineState)
{
    EXPECT_EQ(Send(20, ScopedVariant()), S_OK);
    for (ULONG code : {0u, 23u, 24u, 27u, 100u})
        EXPECT_EQ(Send(code, ScopedVariant()), S_FALSE) << code;
    EXPECT_EQ(Send(21, ScopedVariant(static_cast<ULONG>(5))), S_OK);
    Drain();
    const auto online = frame_->CallsOf("OnOnlineStateChanged");
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0].value, VARIANT_TRUE);
}

TEST_F(Worker, FrameEventsKnownOnlyByTheirPlaceReachTheirMethods)
{
    struct Row {
        ULONG code;
        const OLECHAR* data;
        const char* method;
        const char16_t* systemTag;
        const char16_t* text;
    };
    const Row rows[] = {
        {13, nullptr, "OnStatusChanged", u"TT-101", u""},
        {18, u"first text", "OnChannelFunctionChanged", u"TT-101", u"first text"},
        {19, u"second text", "OnNavigation", u"TT-101", u"second text"},
        {22, u"ui-7", "OnApplicationClosed", u"", u"ui-7"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(row.data != nullptr ? Send(row.code, row.data) : Send(row.code, ScopedVariant()), S_OK) << row.code;
        ASSERT_TRUE(PumpUntil([&] { return frame_->CallsOf(row.method).size() == 1; })) << row.method;
        const auto event = frame_->CallsOf(row.method)[0];
        EXPECT_EQ(event.systemTag, row.systemTag) << row.method;
        EXPECT_EQ(event.text, row.text) << row.method;
    }
}

TEST_F(Worker, ATransferReportsOnceUnderItsInvokeIdAndRefusesASecondMeanwhile)
{
    EXPECT_EQ(Send(3, ScopedVariant(static_cast<LONG>(5))), E_FAIL);  // not a request record
    fake_->upload = [&] {
        EXPECT_EQ(Send(3, Request(u"id-2")), E_FAIL);   // one transfer at a time
        EXPECT_EQ(Send(11, ScopedVariant()), E_FAIL);   // no disconnect during it
        return VARIANT_TRUE;
    };
    fake_->state = 12;
    ASSERT_EQ(Send(3, Request(u"id-1")), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return frame_->CallsOf("OnUploadFinished").size() == 1; }));
    const auto finished = frame_->CallsOf("OnUploadFinished")[0];
    EXPECT_EQ(finished.text, u"id-1");
    EXPECT_EQ(finished.value, VARIANT_TRUE);
    EXPECT_EQ(fake_->stopMarks, 1);
    fake_->upload = [] { return VARIANT_TRUE; };
    EXPECT_EQ(Send(4, Request(u"id-3")), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return frame_->CallsOf("OnDownloadFinished").size() == 1; }));
}

TEST_F(Worker, ACancelDuringTheTransferSuppressesItsReport)
{
    fake_->upload = [&] {
        EXPECT_EQ(Send(5, u"other"), S_OK);
        EXPECT_EQ(fake_->cancels, 0);
        EXPECT_EQ(Send(5, u"id-1"), S_OK);
        EXPECT_EQ(fake_->cancels, 1);
        // Still running: a new request waits for the end of this one.
        EXPECT_EQ(Send(3, Request(u"id-2")), E_FAIL);
        return VARIANT_FALSE;
    };
    ASSERT_EQ(Send(3, Request(u"id-1")), S_OK);
    Drain();
    EXPECT_TRUE(frame_->CallsOf("OnUploadFinished").empty());
}

TEST_F(Worker, ACancelWhileTheFrameIsToldFindsNothingLeft)
{
    frame_->onCall = [&](const frame::RecordedCall& event) {
        if (event.method == "OnUploadFinished") {
            EXPECT_EQ(Send(5, u"id-1"), S_OK);
        }
    };
    ASSERT_EQ(Send(3, Request(u"id-1")), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return frame_->CallsOf("OnUploadFinished").size() == 1; }));
    Drain();
    EXPECT_EQ(fake_->cancels, 0);
    EXPECT_EQ(Send(3, Request(u"id-2")), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return frame_->CallsOf("OnUploadFinished").size() == 2; }));
}

TEST_F(Worker, ANullTextCancelsTheRequestWithoutInvokeId)
{
    fake_->upload = [&] {
        VARIANT none{};
        none.vt = VT_BSTR;
        none.bstrVal = nullptr;
        EXPECT_EQ(Send(5, none), S_OK);
        return VARIANT_TRUE;
    };
    ASSERT_EQ(Send(3, Request(u"")), S_OK);
    Drain();
    EXPECT_EQ(fake_->cancels, 1);
}

TEST_F(Worker, ATransferWithoutAnEventSinkDoesNotBlockTheNext)
{
    ASSERT_EQ(link_.SendWorkerEventUnknown(2, dtm_.Get()), S_OK);  // a container without events
    ASSERT_EQ(Send(3, Request(u"id-1")), S_OK);
    ASSERT_EQ(link_.SendWorkerEventUnknown(2, container_.Get()), S_OK);
    Drain();
    EXPECT_EQ(Send(3, Request(u"id-2")), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return frame_->CallsOf("OnUploadFinished").size() == 1; }));
    EXPECT_EQ(frame_->CallsOf("OnUploadFinished")[0].text, u"id-2");
}

TEST_F(Worker, ConnectMovesTheStateAndAlwaysReleasesTheCaller)
{
    struct Row {
        LONG state;
        VARIANT_BOOL connects;
        HRESULT answer;
        std::vector<LONG> states;
    };
    const Row rows[] = {
        {9, VARIANT_TRUE, S_OK, {10}},
        {9, VARIANT_FALSE, S_OK, {10, 9}},
        {8, VARIANT_TRUE, E_FAIL, {}},
        {12, VARIANT_TRUE, E_FAIL, {}},
    };
    for (const Row& row : rows) {
        fake_->state = row.state;
        fake_->states.clear();
        fake_->connectAnswer = row.connects;
        ScopedHandle event(CreateEvent(nullptr, TRUE, FALSE, nullptr));
        EXPECT_EQ(Send(10, ScopedVariant(HandleToULong(event.Get()))), row.answer);
        if (SUCCEEDED(row.answer)) {
            EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(event.Get(), 0) == WAIT_OBJECT_0; }));
        }
        Drain();
        EXPECT_EQ(fake_->states, row.states) << row.state;
    }
}

TEST_F(Worker, OneTimerPerWorkerTicksOnlyItsOwnWorker)
{
    WorkerLink second;
    FakeDtm* otherFake = nullptr;
    ComPtr<IStateControl> other = FakeDtm::Create(&otherFake);
    second.factory = &MakeTestWorker;
    ASSERT_EQ(second.Start(other.Get()), S_OK);
    ASSERT_EQ(g_workers.size(), 2u);

    ScopedVariant period(static_cast<LONG>(10));
    ASSERT_EQ(link_.Worker()->SetTimer(period), S_OK);
    const UINT_PTR id = g_workers[0]->TimerId();
    ASSERT_EQ(link_.Worker()->SetTimer(period), S_OK);  // the same period: the same timer
    EXPECT_EQ(g_workers[0]->TimerId(), id);
    ASSERT_TRUE(PumpUntil([&] { return g_workers[0]->ticks >= 2; }));
    EXPECT_EQ(g_workers[1]->ticks, 0);

    ASSERT_EQ(second.Worker()->SetTimer(period), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return g_workers[1]->ticks >= 2; }));
    {
        CriticalSectionLock lock(TheWorkerTimerTable().lock);
        EXPECT_EQ(TheWorkerTimerTable().timers.at(id), g_workers[0]);
        EXPECT_EQ(TheWorkerTimerTable().timers.at(g_workers[1]->TimerId()), g_workers[1]);
    }
    ScopedVariant stop(static_cast<LONG>(0));
    ASSERT_EQ(link_.Worker()->SetTimer(stop), S_OK);
    EXPECT_EQ(g_workers[0]->TimerId(), 0u);
    // The second worker stops with its timer running: its entry goes with it.
    second.StopWorkerThread();
    CriticalSectionLock lock(TheWorkerTimerTable().lock);
    EXPECT_TRUE(TheWorkerTimerTable().timers.empty());
}

TEST_F(Worker, EventsQueuedBehindTheQuitAreFreedNotCarriedOut)
{
    frame_->onCall = [&](const frame::RecordedCall& event) {
        if (event.text == u"first") {
            PostThreadMessage(link_.ThreadId(), WM_QUIT, 0, 0);
            EXPECT_EQ(Send(17, u"behind"), S_OK);
        }
    };
    ASSERT_EQ(Send(17, u"first"), S_OK);
    ASSERT_TRUE(PumpUntil([] { return g_liveWorkers == 0; }));
    ASSERT_EQ(frame_->CallsOf("OnErrorMessage").size(), 1u);
}

TEST_F(Worker, AWorkerThatDoesNotStopInTimeIsLeftRunning)
{
    link_.stopTimeoutMs = 20;
    frame_->onCall = [&](const frame::RecordedCall& event) {
        // The worker waits for this very call: it cannot end while the frame is in here.
        if (event.text == u"stop now") {
            EXPECT_TRUE(link_.StopWorkerThread());
        }
    };
    const DWORD workerThread = link_.ThreadId();
    ASSERT_EQ(Send(17, u"stop now"), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return !link_.HasThread(); }));
    // Once the frame lets it go, the worker ends by itself: its object goes and, once its
    // apartment has closed, its queue. Nothing of the DTM's code runs on it after that.
    ASSERT_TRUE(PumpUntil([] { return g_liveWorkers == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return !PostThreadMessage(workerThread, WM_NULL, 0, 0); }));
}

TEST_F(Worker, AJobThatThrowsEndsThereAndTheWorkerGoesOn)
{
    g_workers[0]->throwInJobs = true;
    ASSERT_EQ(Send(kEventOnlineParamUpload, ScopedVariant()), S_OK);  // a queued event's job
    ASSERT_EQ(link_.Worker()->SetTimer(ScopedVariant(static_cast<LONG>(10))), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return g_workers[0]->ticks >= 2; }));  // a tick after a tick that threw
    Drain();
    EXPECT_TRUE(link_.HasWorker());
}

TEST(WorkerStart, AWorkerWithoutItsObjectLeavesNoWorker)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The factory fails, or runs out of memory on the worker thread.
    for (WorkerFactory factory : {&FailToMakeWorker, &ThrowInsteadOfWorker}) {
        WorkerLink link;
        link.factory = factory;
        EXPECT_EQ(link.Start(nullptr), S_FALSE);
        EXPECT_FALSE(link.HasThread());
        EXPECT_FALSE(link.HasWorker());
        EXPECT_EQ(link.SendWorkerEvent(17, ScopedVariant(u"lost")), E_FAIL);
        EXPECT_TRUE(link.StopWorkerThread());
    }
    CoUninitialize();
}

}  // namespace
}  // namespace k7140
