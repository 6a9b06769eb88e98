// The three views of the built module at work online with the simulated transmitter, as the
// frame's demonstration drives them: the TableView by its class, the Parametrization view and
// the IconView through their functions. Every edit applied is checked against the
// transmitter's memory inside the run; afterwards each view has given back the lock it took,
// the DTM lets every view go and the module can be unloaded.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/demo_step.h"
#include "lib/frame_session.h"
#include "lib/views_at_work_demo.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"

namespace k7140::test {
namespace {

std::size_t CallsOf(const std::vector<frame::RecordedCall>& calls, const char* method)
{
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const frame::RecordedCall& call) { return call.method == method; }));
}

TEST(ViewsAtWork, TheThreeViewsOnlineWithTheTransmitter)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    {
        frame::DemoContext context(session);
        EXPECT_TRUE(frame::ShowViewsAtWork(context));
        const auto& calls = context.recordedElsewhere;
        // The TableView, the Parametrization view and the IconView each locked the data set
        // once and gave it back.
        EXPECT_EQ(3u, CallsOf(calls, "LockDataSet"));
        EXPECT_EQ(CallsOf(calls, "LockDataSet"), CallsOf(calls, "UnlockDataSet"));
        // The DTM told the frame of each view's end.
        EXPECT_EQ(3u, CallsOf(calls, "OnApplicationClosed"));
    }
    // No view, page or DTM is left holding the module.
    EXPECT_TRUE(PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

}  // namespace
}  // namespace k7140::test
