// The stand-in frame takes the built module's DTM through its life; everything the DTM
// tells the frame arrives on the frame's thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "lib/dtm_life.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"

namespace {

TEST(FrameDrivesDtmLife, EveryRoleFromANewDataSetToRelease)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(session.RegisterModule(), S_OK);
    int released = 0;
    for (const char16_t* role : {u"observer", u"planningEngineer"}) {
        const std::size_t start = session.Log()->Calls().size();
        const auto steps = frame::RunDtmLife(session, u"TT 101", role);
        ASSERT_EQ(steps.size(), 5u);
        const LONG states[] = {4, 6, 7, 8, 3};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].hr, S_OK) << steps[i].call;
            EXPECT_EQ(steps[i].result, VARIANT_TRUE) << steps[i].call;
            EXPECT_EQ(steps[i].state, states[i]) << steps[i].call;
        }
        // The release ends the audit-trail transaction and tells the frame it is done. The
        // worker's events may come later than the quiet the life waits for on a loaded machine,
        // so the release's calls are whatever came after the steps before it.
        ++released;
        const auto releases = [&] {
            int count = 0;
            for (const frame::RecordedCall& call : session.Log()->Calls())
                count += call.method == "OnPreparedToRelease" ? 1 : 0;
            return count;
        };
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return releases() == released; }));
        std::size_t releaseStart = start;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i)
            releaseStart += steps[i].told.size();
        const auto calls = session.Log()->Calls();
        std::vector<std::string> transactionAndRelease;
        for (std::size_t i = releaseStart; i < calls.size(); ++i)
            if (calls[i].method == "OnEndTransaction" || calls[i].method == "OnPreparedToRelease")
                transactionAndRelease.push_back(calls[i].method);
        EXPECT_EQ(transactionAndRelease, (std::vector<std::string>{"OnEndTransaction", "OnPreparedToRelease"}));
        EXPECT_EQ(calls.back().method, "OnPreparedToRelease");
    }
    for (const frame::RecordedCall& call : session.Log()->Calls())
        EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.method;
    EXPECT_EQ(session.ModuleCanUnloadNow(), S_OK);
}

}  // namespace
