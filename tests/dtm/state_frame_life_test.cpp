// The stand-in frame takes the built module's DTM through its life; everything the DTM
// tells the frame arrives on the frame's thread.
#include <gtest/gtest.h>

#include <thread>

#include "lib/dtm_life.h"
#include "support/registry_test_file.h"

namespace {

TEST(FrameDrivesDtmLife, EveryRoleFromANewDataSetToRelease)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(session.RegisterModule(), S_OK);
    for (const char16_t* role : {u"observer", u"planningEngineer"}) {
        const auto steps = frame::RunDtmLife(session, u"TT 101", role);
        ASSERT_EQ(steps.size(), 5u);
        const LONG states[] = {4, 6, 7, 8, 3};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].hr, S_OK) << steps[i].call;
            EXPECT_EQ(steps[i].result, VARIANT_TRUE) << steps[i].call;
            EXPECT_EQ(steps[i].state, states[i]) << steps[i].call;
        }
        // The release ends the audit-trail transaction and tells the frame it is done.
        ASSERT_EQ(steps.back().told.size(), 2u);
        EXPECT_EQ(steps.back().told[0].method, "OnEndTransaction");
        EXPECT_EQ(steps.back().told[1].method, "OnPreparedToRelease");
    }
    for (const frame::RecordedCall& call : session.Log()->Calls())
        EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.method;
    EXPECT_EQ(session.ModuleCanUnloadNow(), S_OK);
}

}  // namespace
