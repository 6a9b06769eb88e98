// Progress reports: each on a short thread of its own, one in flight at a time, always
// delivered on the frame's thread, and never left in flight by a report that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "dtm/progress_request.h"
#include "dtm/state_test_dtm.h"
#include "lib/reentrant_frame.h"
#include "platform/com/call_wait_hook.h"
#include "platform/com/com_init.h"
#include "platform/com/marshal.h"
#include "platform/system/system.h"
#include "platform/system/wait_pumping.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

class ProgressReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        objectsBefore_ = ModuleLockCount().load();
        d_ = std::make_unique<DtmUnderTest>();
        d_->state->SetState(kStateNewDataSet);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(d_->dtm->Environment(ScopedBstr(u"TT-7").Get(), d_->container.Get(), &result), S_OK);
    }
    void TearDown() override
    {
        // Every test ends after its last report has ended.
        if (d_ != nullptr) {
            EXPECT_TRUE(NotInFlight());
        }
        d_.reset();
        // A report's thread lets go of the module just after it signals its end: the next test
        // counts the module's objects from a start that no longer holds them.
        EXPECT_TRUE(PumpUntil([this] { return ModuleLockCount().load() == objectsBefore_; }))
            << "the module still holds objects of the DTM or its reports";
        CoUninitialize();
    }
    HRESULT Post(const char16_t* title, SHORT percent, bool show)
    {
        return d_->self->PostProgress(title, percent, show ? VARIANT_TRUE : VARIANT_FALSE);
    }
    std::vector<frame::RecordedCall> Reports() const { return d_->frame->CallsOf("OnProgress"); }
    bool NotInFlight()
    {
        return PumpUntil([this] {
            return std::ranges::all_of(d_->self->M().reportsInFlight, [](const ReportInFlight& report) {
                return WaitForSingleObject(report.end->Get(), 0) == WAIT_OBJECT_0;
            });
        });
    }

    std::unique_ptr<DtmUnderTest> d_;
    LONG objectsBefore_ = 0;  // the module's objects and threads before the DTM
};

TEST_F(ProgressReports, ShownReportsAreDroppedWhileOneIsInFlightAndAHidingOneWaitsItsTurn)
{
    // The first report needs the frame's thread to be delivered, which does not dispatch
    // until the hiding report waits.
    ASSERT_EQ(Post(u"Upload", 0, true), S_OK);
    ASSERT_EQ(Post(u"Upload", 5, true), S_OK);
    ASSERT_EQ(Post(u"Upload", 10, true), S_OK);
    ASSERT_EQ(Post(u"", 0, false), S_OK);
    ASSERT_TRUE(PumpUntil([this] { return Reports().size() == 2; }));
    const auto reports = Reports();
    EXPECT_EQ(reports[0].text, u"Upload");
    EXPECT_EQ(reports[0].value, 0);
    EXPECT_EQ(reports[0].systemTag, u"TT-7");
    EXPECT_EQ(reports[0].arguments[3], "TRUE");
    EXPECT_EQ(reports[1].text, u"");
    EXPECT_EQ(reports[1].arguments[3], "FALSE");
    EXPECT_EQ(d_->frame->OffThreadCalls(), 0u);
}

TEST_F(ProgressReports, AReportTheFrameRefusesIsNoLongerInFlightSoTheNextHidingOneIsDelivered)
{
    d_->frameSide->Settings().progressAnswer = E_FAIL;
    ASSERT_EQ(Post(u"Download", 40, true), S_OK);
    ASSERT_TRUE(NotInFlight());
    d_->frameSide->Settings().progressAnswer = S_OK;
    ASSERT_EQ(Post(u"", 0, false), S_OK);
    ASSERT_TRUE(PumpUntil([this] { return Reports().size() == 2; }));
    EXPECT_EQ(Reports()[1].text, u"");
}

TEST_F(ProgressReports, AReportThatCannotStartLeavesNothingInFlightAndTheRequestWithTheCaller)
{
    auto request = std::make_unique<ProgressRequest>(u"Upload", 0, VARIANT_FALSE, nullptr);
    EXPECT_EQ(StartProgressThread(nullptr, d_->dtm.Get(), request), E_FAIL);
    EXPECT_NE(request, nullptr);
    EXPECT_EQ(StartProgressThread(d_->container.Get(), nullptr, request), E_FAIL);
    EXPECT_NE(request, nullptr);

    // A DTM that has lost its container cannot report, and is not left waiting either.
    d_->self->M().container = nullptr;
    EXPECT_EQ(Post(u"Upload", 0, false), E_FAIL);
    EXPECT_TRUE(NotInFlight());
    d_->self->M().frameEvents = nullptr;
    EXPECT_EQ(Post(u"Upload", 0, false), E_FAIL);
    EXPECT_TRUE(Reports().empty());
}

// The frame calls the DTM from inside its answer to a report, and that call ends the display:
// the hiding report cannot wait for the report in flight, which waits for the frame's answer.
// It follows that report, and the frame's thread and the report's are free.
TEST_F(ProgressReports, AHidingReportMadeInsideTheFramesAnswerToTheReportInFlightFollowsIt)
{
    bool posted = false;
    auto plain = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
    plain->atCallback = [&](frame::Callback kind, unsigned) {
        if (posted || kind != frame::Callback::Progress)
            return;
        posted = true;
        EXPECT_EQ(Post(u"", 0, false), S_OK);
    };
    d_->frameSide->Settings().reentrancy = plain;
    ASSERT_EQ(Post(u"Export", 10, true), S_OK);
    ASSERT_TRUE(PumpUntil([this] { return Reports().size() == 2; }));
    d_->frameSide->Settings().reentrancy.reset();
    const auto reports = Reports();
    EXPECT_EQ(reports[0].arguments[3], "TRUE");
    EXPECT_EQ(reports[1].arguments[3], "FALSE");
}

// The frame lets go of the DTM while a report is on its way: the report's thread holds the
// last reference, and the DTM's last release closes the report-in-flight event. The thread
// signals the event before it lets go, so it never signals a closed handle (on a platform
// that reuses handles, another object's).
TEST_F(ProgressReports, AReportInFlightWhenTheFrameReleasesTheDtmSignalsItsEventWhileItIsOpen)
{
    d_->self->M().worker.StopWorkerThread();
    const DWORD closedUsesBefore = ClosedHandleUses();
    ASSERT_EQ(Post(u"Upload", 0, true), S_OK);  // its thread waits for the frame's thread
    d_->dtm.Reset();
    d_->state.Reset();
    d_->self = nullptr;
    // The report is delivered, the DTM goes with the thread's release, and the thread ends:
    // of the module's objects only the frame's container is left.
    ASSERT_TRUE(PumpUntil([this] { return ModuleLockCount().load() == objectsBefore_ + 1; }));
    EXPECT_EQ(d_->frame->CallsOf("OnProgress").size(), 1u);
    EXPECT_EQ(ClosedHandleUses(), closedUsesBefore);
    d_->container.Reset();
    d_.reset();
}

// A hiding report waits its turn behind a shown one, dispatching, and a call served in that wait
// (another thread's, here the frame's container called from a thread of the frame's) outlasts
// the shown report and posts a shown one of its own. The hiding report is on its way: the shown
// one is dropped, and the frame's last word is the hiding one, as the DTM made them.
TEST_F(ProgressReports, AShownReportMadeWhileAHidingOneWaitsItsTurnIsDropped)
{
    IStream* stream = nullptr;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IFdtContainer, d_->container.Get(), &stream), S_OK);
    const ScopedHandle ready(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    const ScopedHandle go(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    const ScopedHandle queued(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> callerThread = 0;
    com_apartment::SetCallInFlightHook([&](DWORD) {
        if (GetCurrentThreadId() == callerThread)
            SetEvent(queued.Get());
    });
    std::thread caller([&] {
        CoInitialize(nullptr);
        {
            ComPtr<IFdtContainer> container;
            EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, IID_IFdtContainer,
                                                     reinterpret_cast<void**>(container.GetAddressOf())),
                      S_OK);
            SetEvent(ready.Get());
            WaitForSingleObject(go.Get(), INFINITE);
            // Only this call counts as queued: the unmarshalling above calls the frame's thread
            // too, and it is served before the report starts.
            callerThread = GetCurrentThreadId();
            ScopedBstr path;
            if (container != nullptr)
                container->GetXmlSchemaPath(path.Receive());
        }
        CoUninitialize();
    });
    // The call outlasts the shown report: it ends only once that report has ended.
    bool posted = false;
    d_->frameSide->Settings().atCall = [&](std::string_view method) {
        if (method != "GetXmlSchemaPath" || std::exchange(posted, true))
            return;
        EXPECT_TRUE(NotInFlight());
        EXPECT_EQ(Post(u"Download", 0, true), S_OK);
    };
    ASSERT_EQ(WaitPumpingMessages(ready.Get(), 20000), WAIT_OBJECT_0);
    // The call waits in the frame thread's queue before the shown report starts, and so before
    // that report's call to the frame: the hiding report's wait serves the call first. (Started
    // the other way round, the report's thread could reach the queue first on a busy machine.)
    SetEvent(go.Get());
    ASSERT_EQ(WaitForSingleObject(queued.Get(), 20000), WAIT_OBJECT_0);
    ASSERT_EQ(Post(u"Upload", 100, true), S_OK);
    ASSERT_EQ(Post(u"", 0, false), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return posted; }));
    caller.join();
    com_apartment::SetCallInFlightHook(nullptr);
    d_->frameSide->Settings().atCall = nullptr;
    ASSERT_TRUE(NotInFlight());
    std::vector<std::u16string> titles;
    for (const frame::RecordedCall& report : Reports())
        titles.push_back(report.text);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Upload", u""}));
}

}  // namespace
}  // namespace k7140::test
