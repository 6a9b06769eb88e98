// The frame calls the DTM from inside a notice of the DTM's worker (OnErrorMessage), while the
// worker waits for that notice to return: nothing the DTM does then waits for the worker, whose
// wait could only run out. An online request that would connect first is refused at once and
// queues nothing; a SetCommunication queues its connect and returns; a PrepareToRelease leaves
// the worker to end once the notice has returned. None of them runs the frame's loop (which a
// wait would), and the worker is free after the notice: a later online request made outside it
// connects and is carried out.
#include <functional>
#include <memory>

#include "integration/online_module.h"
#include "lib/frame_window.h"
#include "lib/reentrant_frame.h"

namespace k7140::test {
namespace {

constexpr LONG kCommandReportText = 16;
constexpr char16_t kNotice[] = u"the frame is called back here";

class CallsInsideAWorkerNotice : public OnlineModule {
protected:
    void TearDown() override
    {
        Frame().reentrancy.reset();
        OnlineModule::TearDown();
    }
    // Runs the call inside the frame's OnErrorMessage for a text the DTM reports now; whether
    // the frame's loop ran inside the call (a message posted before it was dispatched).
    bool CallInsideTheNotice(const std::function<void()>& call)
    {
        bool called = false;
        bool loopRan = false;
        auto plain = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
        plain->atCallback = [&](frame::Callback kind, unsigned) {
            const frame::RecordedCall last = Log()->Calls().back();
            if (called || kind != frame::Callback::ChangeEvent || last.method != "OnErrorMessage" || last.text != kNotice)
                return;
            called = true;
            // The message may come only after this callback has returned: its flag outlives it.
            const auto posted = std::make_shared<bool>(false);
            window_.Later([posted] { *posted = true; });
            call();
            loopRan = *posted;
        };
        Frame().reentrancy = plain;
        EXPECT_EQ(configured_->As<IServiceCommand>()->ExecuteCommand(ScopedVariant(kCommandReportText),
                                                                     ScopedVariant(kNotice)),
                  S_OK);
        EXPECT_TRUE(PumpUntil([&] { return called; }));
        Frame().reentrancy.reset();
        return loopRan;
    }
    std::size_t ConnectRequests()
    {
        std::size_t count = 0;
        for (const frame::ChannelRequest& request : Channel().Requests())
            count += request.method == "ConnectRequest" ? 1 : 0;
        return count;
    }
    // Online, then offline with the communication kept (state 9).
    void StartInState9()
    {
        StartOnline();
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&done), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); }));
    }

    frame::FrameWindow window_;
};

// Each online request of the frame that would connect from state 9 first.
TEST_F(CallsInsideAWorkerNotice, AnOnlineRequestThatWouldConnectFirstIsRefusedAtOnce)
{
    StartInState9();
    const struct {
        const char* name;
        std::function<HRESULT()> request;
    } rows[] = {
        {"UploadRequest",
         [&] {
             VARIANT_BOOL accepted = VARIANT_TRUE;
             const HRESULT hr = Request(true, u"UP-1", &accepted);
             EXPECT_EQ(accepted, VARIANT_FALSE);
             return hr;
         }},
        {"DownloadRequest",
         [&] {
             VARIANT_BOOL accepted = VARIANT_TRUE;
             const HRESULT hr = Request(false, u"DOWN-1", &accepted);
             EXPECT_EQ(accepted, VARIANT_FALSE);
             return hr;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t connects = ConnectRequests();
        LONG stateAfter = 0;
        const bool loopRan = CallInsideTheNotice([&] {
            EXPECT_EQ(row.request(), S_FALSE);
            stateAfter = State();
        });
        EXPECT_FALSE(loopRan);
        EXPECT_EQ(stateAfter, 9);  // no connect was handed to the worker
        // The worker is free: what it had to tell comes, and no connect came with it.
        ASSERT_TRUE(WorkerToldAll());
        EXPECT_EQ(State(), 9);
        EXPECT_EQ(ConnectRequests(), connects);
    }
    // Outside the notice the worker connects, and the upload is carried out.
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(Request(true, u"UP-2", &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(State(), 12);
    ASSERT_TRUE(PumpUntil([&] { return Finished(true, u"UP-2").has_value(); }));
    EXPECT_EQ(Finished(true, u"UP-2"), VARIANT_TRUE);
}

// SetCommunication with its connect: queued, and carried out once the notice has returned.
TEST_F(CallsInsideAWorkerNotice, SetCommunicationLeavesItsConnectToTheWorker)
{
    Start();
    LONG stateAfter = 0;
    const bool loopRan = CallInsideTheNotice([&] {
        EXPECT_TRUE(Connect());
        stateAfter = State();
    });
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(stateAfter, 10);
    ASSERT_TRUE(PumpUntil([&] { return State() == 12; }));
    ASSERT_TRUE(Checked());
}

// PrepareToRelease stops the worker without waiting for it: it ends once the notice returned.
TEST_F(CallsInsideAWorkerNotice, PrepareToReleaseLeavesTheWorkerToEndAfterTheNotice)
{
    Start(u"planningEngineer", {}, true);
    const bool loopRan = CallInsideTheNotice([&] {
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(dtm_->PrepareToRelease(&done), S_OK);
        EXPECT_EQ(done, VARIANT_TRUE);
        EXPECT_FALSE(self_->State().worker.HasThread());
    });
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(State(), 3);
    // The worker tells the frame it was released once the notice has returned.
    EXPECT_TRUE(PumpUntil([&] { return Log()->CallsOf("OnPreparedToRelease").size() == 1; }));
}

// The frame hears online from inside the DTM's change to state 12, which waits for the worker
// that tells it, and before the connection's device check is queued: a request made there
// finds the state settled, is taken without waiting and is carried out after the check.
TEST_F(CallsInsideAWorkerNotice, AnOnlineRequestMadeWhenTheFrameHearsOnlineIsTakenAtOnce)
{
    const struct { bool upload; const char16_t* invokeId; } rows[] = {{false, u"DOWN-1"}, {true, u"UP-1"}};
    Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.upload ? "UploadRequest" : "DownloadRequest");
        bool called = false, loopRan = false;
        VARIANT_BOOL accepted = VARIANT_FALSE;
        auto plain = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
        plain->atCallback = [&](frame::Callback kind, unsigned) {
            const frame::RecordedCall last = Log()->Calls().back();
            if (called || kind != frame::Callback::ChangeEvent || last.method != "OnOnlineStateChanged" || last.value == 0)
                return;
            called = true;
            const auto posted = std::make_shared<bool>(false);
            window_.Later([posted] { *posted = true; });
            EXPECT_EQ(Request(row.upload, row.invokeId, &accepted), S_OK);
            loopRan = *posted;
        };
        Frame().reentrancy = plain;
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(PumpUntil([&] { return called; }));
        Frame().reentrancy.reset();
        EXPECT_FALSE(loopRan);
        EXPECT_EQ(accepted, VARIANT_TRUE);
        // The worker checks the device first, then carries the transfer out.
        ASSERT_TRUE(PumpUntil([&] { return Finished(row.upload, row.invokeId).has_value(); }));
        EXPECT_EQ(Finished(row.upload, row.invokeId), VARIANT_TRUE);
        ASSERT_TRUE(GoOffline());
    }
}

}  // namespace
}  // namespace k7140::test
