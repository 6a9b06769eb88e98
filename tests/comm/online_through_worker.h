// A DTM taken online the way the frame takes it there: configured with the frame's
// container and its real worker, then SetCommunication, whose auto-connect runs through
// worker event 10; PrepareToReleaseCommunication disconnects through worker event 11.
#pragma once

#include "comm/comm_test_dtm.h"
#include "dtm/worker_events.h"
#include "interfaces/IDtm.h"
#include "lib/dtm_life.h"
#include "lib/frame_container.h"
#include "platform/persist/persist.h"
#include "platform/system/system.h"
#include "support/frame_components.h"

namespace k7140::test {

class OnlineThroughWorker : public CommunicationTest {
protected:
    // The Physical Block's records in the test device: manufacturer id and device id.
    static constexpr int kPhysicalSlot = 2;
    static constexpr int kManufacturerIdIndex = 26;
    static constexpr int kDeviceIdIndex = 27;

    void SetUp() override
    {
        CommunicationTest::SetUp();
        // A K71.40 by its ids, which the device check reads after every connect.
        device.Record(kPhysicalSlot, kManufacturerIdIndex) = u"002A";
        device.Record(kPhysicalSlot, kDeviceIdIndex) = u"4B37312E3430";  // "K71.40"
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container_.GetAddressOf()), log_, settings);
        dtm_ = static_cast<IDtm*>(self);
        // A new data set, with the channel store from the frame's components.
        ASSERT_EQ(static_cast<IPersistStreamInit*>(self)->InitNew(), S_OK);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->Environment(ScopedBstr(u"TT-1").Get(), container_.Get(), &result), S_OK);
        ASSERT_EQ(dtm_->InitNew(ScopedBstr(frame::kK7140DeviceType).Get(), &result), S_OK);
        ASSERT_EQ(dtm_->Config(ScopedBstr(frame::UserInformationDocument(u"planningEngineer")).Get(), &result), S_OK);
        ASSERT_EQ(State(), 8);
    }
    void TearDown() override
    {
        self->M().worker.StopWorkerThread();
        container_.Reset();
        CommunicationTest::TearDown();
    }
    // IDtm::SetCommunication with the test channel; its auto-connect runs through the worker.
    void SetCommunication()
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->SetCommunication(ChannelObject(), &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
    }
    // Until the worker has told the frame, after its disconnect job (worker event 11) is done.
    void GoOffline()
    {
        const std::size_t told = log_->CallsOf("OnPreparedToReleaseCommunication").size();
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
        ASSERT_TRUE(PumpUntil([&] { return log_->CallsOf("OnPreparedToReleaseCommunication").size() > told; }));
    }
    // Worker event 10 from state 9, as the online requests send it.
    void Reconnect()
    {
        ScopedHandle done(CreateEvent(nullptr, TRUE, FALSE, nullptr));
        ASSERT_EQ(self->M().worker.SendWorkerEvent(kEventConnect, ScopedVariant(HandleToULong(done.Get()))), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(done.Get(), 0) == WAIT_OBJECT_0; }));
    }
    bool Settles(LONG state) { return PumpUntil([&] { return State() == state && Comm().pending.Count() == 0; }); }
    // Until every job queued with the worker so far has run: a queued event behind them
    // (12, which tells the frame the function list changed) has reached the frame.
    bool WorkerIdle()
    {
        const std::size_t told = log_->CallsOf("OnFunctionChanged").size();
        return SUCCEEDED(self->M().worker.SendWorkerEvent(kEventFunctionChanged, ScopedVariant())) &&
               PumpUntil([&] { return log_->CallsOf("OnFunctionChanged").size() > told; });
    }

    std::shared_ptr<frame::CallLog> log_ = std::make_shared<frame::CallLog>();
    ComPtr<IFdtContainer> container_;
    IDtm* dtm_ = nullptr;
};

}  // namespace k7140::test
