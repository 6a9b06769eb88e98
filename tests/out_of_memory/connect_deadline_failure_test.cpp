// A connect the frame has taken is given up at the DTM's connect time-out, by a thread timer.
// Where memory runs out while the connect starts, it starts with its deadline, or it is given
// up and the start fails: it never waits for an answer with no deadline to end the wait.
#include <gtest/gtest.h>

#include <vector>

#include "comm/comm_test_dtm.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/system/system.h"

namespace k7140::test {
namespace {

namespace fa = failing_allocation;

void NoTick(HWND, UINT, UINT_PTR, DWORD) {}

// Thread timers of this thread that keep its list of timers full, so that the next timer set
// on it allocates: a sweep over the connect's allocations then reaches the deadline's timer.
class FullTimerList {
public:
    ~FullTimerList()
    {
        for (UINT_PTR id : ids_)
            KillTimer(nullptr, id);
    }
    // Sets timers until one could not be set for want of room.
    void Fill()
    {
        for (;;) {
            fa::FailNth(1);
            const UINT_PTR id = SetTimer(nullptr, 0, 600000, NoTick);
            fa::StopFailing();
            if (id == 0)
                return;
            const fa::NoFailures quiet;
            ids_.push_back(id);
        }
    }

private:
    std::vector<UINT_PTR> ids_;
};

using ConnectDeadline = CommunicationTest;

TEST_F(ConnectDeadline, AConnectThatRunsOutOfMemoryStartsWithItsDeadlineOrIsGivenUp)
{
    channel->onConnect = [](const ChannelRequest&) { return ChannelReply{S_OK, VARIANT_TRUE, Delivery::Never, {}}; };
    self->M().connectTimeoutMs = kAnswerTimeoutMs;  // the deadline is looked at, never waited for
    FullTimerList timers;
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        SetState(10);
        const std::size_t sent = channel->RequestsOf("ConnectRequest").size();
        timers.Fill();  // the deadline's timer is one of the allocations failed in turn
        VARIANT_BOOL started = VARIANT_FALSE;
        fa::FailNth(n);
        const HRESULT hr = Connection()->ConnectDevice(&started);
        fa::StopFailing();
        reached = fa::Failed();
        const auto connects = channel->RequestsOf("ConnectRequest");
        if (connects.size() > sent) {
            const ScopedBstr invokeId(connects.back().invokeId.c_str());
            if (Comm().pending.AwaitsConnect(invokeId.Get())) {
                EXPECT_NE(Comm().connectDeadline, 0u) << "a connect waits with no deadline, failing at " << n;
                EXPECT_EQ(hr, S_OK) << "failing at " << n;
                EXPECT_EQ(started, VARIANT_TRUE) << "failing at " << n;
            } else {
                EXPECT_EQ(Comm().connectDeadline, 0u) << "failing at " << n;
            }
        }
        if (!reached) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_NE(Comm().connectDeadline, 0u) << "with memory enough";
        }
        self->GiveUpConnect();
        EXPECT_EQ(Comm().connectDeadline, 0u);
    }
}

}  // namespace
}  // namespace k7140::test
