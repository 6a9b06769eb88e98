// The frame's upload and download requests before the worker takes them: the wait for the
// online state and its connect, with a worker that only records what it is sent.
#include <gtest/gtest.h>

#include "dtm/recording_worker.h"
#include "dtm/state_test_dtm.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"

namespace k7140::test {
namespace {

class OnlineRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        {
            std::lock_guard lock(g_sentLock);
            g_sent.clear();
            g_connectHandle = 0;
        }
        d_ = std::make_unique<DtmUnderTest>();
        d_->self->M().worker.factory = &MakeRecordingWorker;
        d_->state->SetState(kStateNewDataSet);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(d_->dtm->Environment(ScopedBstr(u"TT-5").Get(), d_->container.Get(), &result), S_OK);
        d_->self->M().connectTimeoutMs = 50;
        ASSERT_EQ(d_->dtm.As(&online_), S_OK);
    }
    void TearDown() override
    {
        online_.Reset();
        d_.reset();
        CoUninitialize();
    }
    HRESULT Upload(VARIANT_BOOL* accepted)
    {
        return online_->UploadRequest(ScopedBstr(u"UP-1").Get(), ScopedBstr(u"").Get(), accepted);
    }

    std::unique_ptr<DtmUnderTest> d_;
    ComPtr<IDtmOnlineParameter> online_;
};

TEST_F(OnlineRequests, InStateNineTheWorkerIsToldToConnectAndALateSignalReachesNothing)
{
    d_->state->SetState(kStateCommunicationSet);
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // The worker never connects: the wait ends by its time-out and the request is refused.
    EXPECT_EQ(Upload(&accepted), S_FALSE);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    const std::vector<SentEvent> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().code, 10u);
    ASSERT_NE(g_connectHandle, 0u);
    // The worker signals afterwards: the event is gone, and its id names no other handle.
    EXPECT_FALSE(SetEvent(ULongToHandle(g_connectHandle)));
    ScopedHandle next(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    EXPECT_NE(HandleToULong(next.Get()), g_connectHandle);
}

TEST_F(OnlineRequests, OutsideTheOnlineStatesAndWithoutAWorkerNothingIsSent)
{
    VARIANT_BOOL accepted = VARIANT_TRUE;
    for (LONG state : {kStateEnvironmentSet, kStateConfigured, kStateGoingOffline}) {
        d_->state->SetState(static_cast<ULONG>(state));
        const std::size_t sent = Sent().size();
        EXPECT_EQ(Upload(&accepted), S_FALSE) << state;
        EXPECT_EQ(Sent().size(), sent) << state;
    }
    // Online, the request goes to the worker as event 3 with its record.
    d_->state->SetState(kStateOnline);
    EXPECT_EQ(Upload(&accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(Sent().back(), (SentEvent{3, u"(record)"}));
    // A worker that is gone takes nothing: refused.
    d_->self->M().worker.StopWorkerThread();
    EXPECT_EQ(Upload(&accepted), S_FALSE);
}

}  // namespace
}  // namespace k7140::test
