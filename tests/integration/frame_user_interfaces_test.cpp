// The stand-in frame opens the built DTM's user interfaces as a frame does: by the ProgID the
// DTM names for a function call, the module's own view in place in the frame window, and
// closes them again when the user or the DTM's release asks.
#include <gtest/gtest.h>

#include "interfaces/IDtm.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/frame_project.h"
#include "lib/user_interface_host.h"
#include "lib/frame_session.h"
#include "lib/functions_demo.h"
#include "lib/ui_driver.h"
#include "platform/automation/scoped_bstr.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"

namespace {

std::vector<frame::ListedFunction> Functions(frame::ConfiguredDtm& d)
{
    ScopedBstr list;
    d.As<IDtm>()->GetFunctions(
        ScopedBstr(u"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"runtime\"/>"),
        list.Receive());
    EXPECT_TRUE(d.Frame().CheckReturnedDocument("IDtm", "GetFunctions", list.Get()).Valid());
    return frame::ReadFunctionList(std::u16string(list.View()));
}

TEST(FrameUserInterfaces, AViewOfTheBuiltDtmOpensSwitchesItsFunctionOffAndCloses)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
    {
        frame::ConfiguredDtm d(u"TT UI", u"operator", frame::HostingSettings());
        ASSERT_EQ(d.Configured(), S_OK);
        auto listed = Functions(d);
        ASSERT_EQ(listed.size(), 3u);
        EXPECT_EQ(listed[0].id, 150);
        EXPECT_TRUE(listed[0].enabled);

        const frame::OpeningReport opened =
            frame::HostOf(d).Open(d.Dtm(), frame::UserInterfaceHost::FunctionCall(150));
        ASSERT_EQ(opened.hr, S_OK);
        EXPECT_EQ(opened.progId, u"NORVEL_K7140.IconView");
        // The module's IconView, in place in the frame window.
        EXPECT_FALSE(opened.standIn);
        ASSERT_EQ(frame::HostOf(d).Open().size(), 1u);
        EXPECT_TRUE(frame::HostOf(d).Open()[0].inPlace);
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return !d.Log()->CallsOf("OnFunctionChanged").empty(); }));
        EXPECT_FALSE(Functions(d)[0].enabled);

        // The user presses its Close button (id 2).
        frame::UiDriver user(frame::HostOf(d).Window().Window());
        ASSERT_NE(user.Find(2), nullptr);
        user.Click(user.Find(2));
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return d.Log()->CallsOf("OnApplicationClosed").size() == 1; }));
        EXPECT_EQ(d.Log()->CallsOf("OnApplicationClosed")[0].text, opened.invokeId);
        EXPECT_EQ(d.Log()->CallsOf("CloseActiveXControlRequest").size(), 1u);
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return frame::HostOf(d).Closing() == 0; }));
        EXPECT_TRUE(frame::HostOf(d).Open().empty());
        EXPECT_TRUE(Functions(d)[0].enabled);

        // Released with a view open: the user agrees, the frame closes the view.
        ASSERT_EQ(frame::HostOf(d).Open(d.Dtm(), frame::UserInterfaceHost::FunctionCall(150)).hr, S_OK);
        d.Frame().Settings().dialogButton = u"buttonYes";
        VARIANT_BOOL released = VARIANT_FALSE;
        EXPECT_EQ(d.As<IDtm>()->PrepareToRelease(&released), S_OK);
        EXPECT_EQ(released, VARIANT_TRUE);
        EXPECT_TRUE(frame::HostOf(d).Open().empty());
        EXPECT_TRUE(d.Log()->InvalidDocuments().empty());
        EXPECT_EQ(d.Log()->OffThreadCalls(), 0u);
    }
    EXPECT_TRUE(k7140::test::PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

}  // namespace
