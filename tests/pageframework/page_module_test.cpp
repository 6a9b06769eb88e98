// A page with the built DTM: created by the frame's page driver as a view does, it registers
// with the DTM, which tells it its state, the schema folder and the language; the page checks
// the view's function call and attaches; ClosePage unregisters it. Nothing stays behind,
// whether its window goes before or after its release.
#include <gtest/gtest.h>

#include "interfaces/IDtm.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "lib/configured_dtm.h"
#include "lib/page_driver.h"
#include "lib/frame_session.h"
#include "lib/user_interface_host.h"
#include "platform/com/class_creation.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/test_pages.h"
#include "support/ui_recorder.h"

namespace k7140::test {
namespace {

LONG RegisteredIndex(frame::ConfiguredDtm& d, BSTR guid)
{
    ComPtr<IUserInterfaceRegistry> registry = d.As<IUserInterfaceRegistry>();
    return registry ? registry->FindRegisteredUserInterface(guid) : -2;
}

TEST(PageWithModule, RegistersAttachesAndUnregistersWithTheBuiltDtm)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    {
        ScopedTestPages pages;
        UiRecorder recorder;
        frame::ConfiguredDtm d(u"TT page", u"operator", frame::FrameSession::DefaultSettings());
        ASSERT_EQ(S_OK, d.Configured());
        VARIANT_BOOL set = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.As<IDtm>()->SetLanguage(1031, &set));
        const std::u16string call = frame::UserInterfaceHost::FunctionCall(150);
        for (const bool deactivateFirst : {true, false}) {
            frame::PageDriver driver;
            ASSERT_EQ(S_OK, driver.Open(CLSID_TestDialogPage, recorder.Parent(), d.Dtm(), call)) << deactivateFirst;
            auto& page = static_cast<TestDialogPage&>(*static_cast<PropertyPageBase*>(driver.Page()));
            EXPECT_EQ(d.State(), page.DtmStateValue());
            EXPECT_EQ(std::u16string(d.Settings().schemaPath), std::u16string(page.SchemaFolder()));
            EXPECT_NE(nullptr, page.SchemaCache());
            EXPECT_EQ(1031, page.Language());  // the DTM's, told at the registration
            EXPECT_NE(nullptr, page.Dtm());
            EXPECT_GE(RegisteredIndex(d, page.InstanceGuid()), 0);
            const std::u16string guid(page.InstanceGuid());

            VARIANT_BOOL ok = VARIANT_FALSE;
            EXPECT_EQ(S_OK, driver.ClosePage(&ok));
            EXPECT_EQ(VARIANT_TRUE, ok);
            ScopedBstr closed(guid);
            EXPECT_EQ(-1, RegisteredIndex(d, closed.Get()));
            HWND window = driver.Window();
            if (deactivateFirst) {
                driver.Deactivate();
                EXPECT_FALSE(IsWindow(window));
            }
            driver.Release();
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(0, TestPagesAlive());
        }
        EXPECT_TRUE(d.Log()->InvalidDocuments().empty());
    }
    EXPECT_TRUE(PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

}  // namespace
}  // namespace k7140::test
