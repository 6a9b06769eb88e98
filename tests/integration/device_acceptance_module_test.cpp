// Nothing is read from a device the DTM has not accepted, however the reads are nested: the
// cyclic-read tick while the device check has no verdict or after one against the device, and
// the data-set upload when a device check begins while it reports its progress.
#include <atomic>
#include <memory>

#include "integration/online_module.h"
#include "integration/stand_in_page.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IServiceCommand.h"
#include "lib/reentrant_frame.h"
#include "platform/com/call_wait_hook.h"

namespace k7140::test {
namespace {

constexpr ULONG kPageRead = 418;
constexpr ULONG kPagePeriodMs = 100;

class DeviceAcceptance : public OnlineModule {
protected:
    void TearDown() override
    {
        com_apartment::SetCallWaitHook(nullptr);
        if (frame_ != nullptr) {
            Frame().reentrancy.reset();
            Channel().SetReentrancy(nullptr);
        }
        ReleasePage(page_);
        OnlineModule::TearDown();
    }
    // A page that reads record 418 at every tick.
    void OpenPage()
    {
        ASSERT_EQ(OpenReadingPage(dtm_.Get(), u"3E1D6C2B-7A40-4F1E-9B2C-5D6E7F8A9B0C", {{kPageRead, kPagePeriodMs}}, &page_),
                  S_OK);
    }
    // Counts the calls the worker makes into the frame's thread from now on (the tick's among
    // them), so that a test can let several ticks pass.
    void CountWorkerCalls()
    {
        const DWORD frameThread = GetCurrentThreadId();
        com_apartment::SetCallWaitHook([calls = workerCalls_, frameThread](DWORD called) -> std::function<HRESULT()> {
            if (called == frameThread)
                ++*calls;
            return {};
        });
    }
    unsigned WorkerCalls() const { return *workerCalls_; }
    const DtmMembers& Members() const { return self_->State(); }
    void UseFrame(std::shared_ptr<frame::ReentrantFrame> frame)
    {
        frame_ = std::move(frame);
        Frame().reentrancy = frame_;
        Channel().SetReentrancy(frame_);
    }
    // Read requests beyond the device check's records, from request `from` on.
    std::size_t ReadsBeyondTheCheck(std::size_t from)
    {
        std::size_t reads = 0;
        const auto all = Channel().Requests();
        for (std::size_t i = from; i < all.size(); ++i) {
            const auto& fields = all[i].fields;
            if (!fields || fields->element != frame::Dpv1Element::ReadRequest || IsDirectory(*fields))
                continue;
            const auto place = std::make_pair(fields->slot, fields->index);
            reads += place != Place(343) && place != Place(345) ? 1 : 0;
        }
        return reads;
    }

    ComPtr<IUnknown> page_;
    std::shared_ptr<frame::ReentrantFrame> frame_;
    std::shared_ptr<std::atomic<unsigned>> workerCalls_ = std::make_shared<std::atomic<unsigned>>(0);
};

struct UnacceptedDevice {
    const char* name;
    bool foreignDevice;
    bool checkFails;  // the manufacturer id's read is answered with a DP-V1 error: no verdict
};

class CyclicReadsOfAnUnacceptedDevice : public DeviceAcceptance, public ::testing::WithParamInterface<UnacceptedDevice> {};

TEST_P(CyclicReadsOfAnUnacceptedDevice, AreNeverMade)
{
    const UnacceptedDevice& c = GetParam();
    frame::TransmitterOptions options;
    options.foreignDevice = c.foreignDevice;
    Start(u"planningEngineer", options, true);
    OpenPage();
    // The check takes the DTM offline, but the frame refuses the disconnect: the DTM is online
    // again with a device it has not accepted.
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Disconnect).Call(frame::CallOutcome::Refused));
    if (c.checkFails) {
        const auto [slot, index] = Place(343);
        Channel().AddFault(frame::ChannelFault(frame::RequestKind::Read).At(slot, index).AnswerError({0x80, 0xB6, 0x00}));
    }
    ASSERT_TRUE(Connect());
    // The check has ended (the user told of the foreign device, or that the device could not
    // be identified) and the DTM is online, its tick running, with the device not accepted.
    ASSERT_TRUE(PumpUntil([&] {
        return State() == 12 && Channel().PendingInvokeIds() == 0 && !Log()->CallsOf("UserDialog").empty() &&
               !Requests(343).empty();
    }));
    const std::size_t from = Channel().Requests().size();
    CountWorkerCalls();
    // Enough calls of the worker for some ticks that find the page's read due.
    ASSERT_TRUE(PumpUntil([&] { return WorkerCalls() >= 12; }));
    EXPECT_EQ(State(), 12);
    EXPECT_TRUE(Members().wrongDeviceFound || Members().deviceCheckPending);
    EXPECT_EQ(ReadsBeyondTheCheck(from), 0u);
    EXPECT_TRUE(Requests(kPageRead).empty());
}

// The check refuses the device, or gives no verdict, and asks to go offline, but the frame
// refuses the disconnect: the DTM is online again with a device it has not accepted.
INSTANTIATE_TEST_SUITE_P(Checks, CyclicReadsOfAnUnacceptedDevice,
                         ::testing::Values(UnacceptedDevice{"ForeignDeviceStaysConnected", true, false},
                                           UnacceptedDevice{"CheckWithoutVerdict", false, true}),
                         [](const ::testing::TestParamInfo<UnacceptedDevice>& info) { return info.param.name; });

TEST_F(DeviceAcceptance, TheDataSetUploadReadsNothingOnceADeviceCheckBegins)
{
    // While the upload reports its progress the frame dispatches, and a connect answer's
    // device check begins (the device is another one now): the upload reads no record of it.
    StartOnline(u"planningEngineer", {}, true);
    auto frame = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Dispatching);
    ComPtr<IServiceCommand> commands = configured_->As<IServiceCommand>();
    std::size_t from = 0;
    bool checkBegun = false;
    frame->atCallback = [&](frame::Callback kind, unsigned) {
        if (kind != frame::Callback::Progress || checkBegun)
            return;
        checkBegun = true;
        frame::PutDeviceValues(Device(), true);
        from = Channel().Requests().size();
        constexpr LONG kCommandIdentifyDevice = 26;
        commands->ExecuteCommand(ScopedVariant(kCommandIdentifyDevice), ScopedVariant());
    };
    UseFrame(frame);
    VARIANT_BOOL ok = VARIANT_FALSE;
    access_->UploadDataSet(ScopedBstr(u"").Get(), &ok);
    ASSERT_TRUE(checkBegun);
    EXPECT_EQ(ok, VARIANT_FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Members().wrongDeviceFound && Channel().PendingInvokeIds() == 0; }));
    EXPECT_EQ(ReadsBeyondTheCheck(from), 0u);
}

// The DTM enters state 12 on the connect answer and then tells its worker, a call in which the
// frame's thread serves the calls waiting for it: the online upload the worker was asked for
// meanwhile runs there, with the device check not yet asked for. It reads nothing of the
// device, which the check then refuses.
TEST_F(DeviceAcceptance, AnUploadServedAsTheDtmComesOnlineReadsNothingBeforeTheCheck)
{
    frame::TransmitterOptions options;
    options.foreignDevice = true;
    Start(u"planningEngineer", options, true);
    ComPtr<IQuortex_6620_Revision_2> dtm = configured_->As<IQuortex_6620_Revision_2>();
    ASSERT_NE(dtm, nullptr);
    // At the frame thread's first call to the worker once the state is 12, the upload is served
    // as the worker's call would be while the frame's thread waits in that call.
    const DWORD frameThread = GetCurrentThreadId();
    bool served = false;
    com_apartment::SetCallWaitHook([&, frameThread](DWORD called) -> std::function<HRESULT()> {
        if (GetCurrentThreadId() == frameThread && called != frameThread && !served && configured_->State() == 12) {
            served = true;
            dtm->OnlineParamUpload();
        }
        return {};
    });
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && Channel().PendingInvokeIds() == 0; }));
    com_apartment::SetCallWaitHook(nullptr);
    ASSERT_TRUE(served);
    EXPECT_TRUE(Members().wrongDeviceFound);
    EXPECT_EQ(ReadsBeyondTheCheck(0), 0u);
}

}  // namespace
}  // namespace k7140::test
