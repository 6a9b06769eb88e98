// A page with the built DTM: created by the frame's page driver as a view does, it registers
// with the DTM, which tells it its state, the schema folder and the language; the page checks
// the view's function call and attaches; ClosePage unregisters it. Nothing stays behind,
// whether its window goes before or after its release.
#include <gtest/gtest.h>

#include "interfaces/IDtm.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "decimal_separator.h"
#include "interfaces/IFdtCommunication.h"
#include "lib/configured_dtm.h"
#include "lib/dpv1_channel.h"
#include "lib/dtm_online.h"
#include "lib/simulated_transmitter.h"
#include "lib/ui_driver.h"
#include "lib/page_driver.h"
#include "lib/frame_session.h"
#include "lib/user_interface_host.h"
#include "platform/com/class_creation.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/test_pages.h"
#include "support/ui_recorder.h"
#include "support/worker_notice.h"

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

// The simulation of analog input 1 entered on a page and applied to the simulated K71.40: each
// write sends the whole SIMULATE record, and the values of the others survive it, so the
// record holds all three; a write the device answers with a DP-V1 error fails Apply.
TEST(PageWithModule, SimulationValuesReachTheTransmitter)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    {
        ScopedTestPages pages;
        UiRecorder recorder;
        ScopedDecimalSeparator comma(",");
        frame::ConfiguredDtm d(u"TT sim", u"planningEngineer", frame::FrameSession::DefaultSettings());
        ASSERT_EQ(S_OK, d.Configured());
        ASSERT_EQ(S_OK, session.MakeChannel({}, d.Dtm()));
        ASSERT_EQ(S_OK, frame::GiveStationAddress(d.Dtm(), frame::kTransmitterStationAddress));
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.As<IDtm>()->SetCommunication(static_cast<IFdtCommunication*>(session.Channel()), &done));
        ASSERT_TRUE(PumpUntil([&] { return d.State() == kDtmStateOnline; }));
        ASSERT_TRUE(WorkerToldAll(d.Dtm(), *d.Log()));  // the device check's verdict is in
        {
            frame::PageDriver driver;
            ASSERT_EQ(S_OK, driver.Open(CLSID_TestSimulationPage, recorder.Parent(), d.Dtm()));
            auto& page = static_cast<TestSimulationPage&>(*static_cast<PropertyPageBase*>(driver.Page()));
            HWND window = driver.Window();
            frame::UiDriver user(window);
            ASSERT_TRUE(user.Choose(GetDlgItem(window, kSimulationEnabled), u"Enabled"));
            SetWindowTextA(GetDlgItem(window, kSimulationValue), "12,5");
            SetWindowTextA(GetDlgItem(window, kSimulationStatus), "128");
            ASSERT_EQ(S_OK, driver.Page()->IsPageDirty());
            for (LONG row = 0; row < 3; ++row)
                ASSERT_EQ(kRowModified, page.Map()[row].stateFlags & (kRowModified | kRowInvalid)) << row;

            EXPECT_EQ(S_OK, driver.Apply());
            frame::SimulatedTransmitter& device = *session.Transmitter();
            EXPECT_EQ(std::vector<BYTE>({0x01}), device.ElementBytes(940));
            EXPECT_EQ(std::vector<BYTE>({0x41, 0x48, 0x00, 0x00}), device.ElementBytes(936));
            EXPECT_EQ(std::vector<BYTE>({0x80}), device.ElementBytes(939));
            EXPECT_EQ(S_FALSE, driver.Page()->IsPageDirty());
            for (LONG row = 0; row < 3; ++row)
                EXPECT_EQ(0, page.Map()[row].stateFlags & kRowModified) << row;
            EXPECT_EQ("12,5000", [&] {
                char text[32] = {};
                GetWindowTextA(GetDlgItem(window, kSimulationValue), text, sizeof(text));
                return std::string(text);
            }());

            session.Channel()->AddFault(frame::ChannelFault(frame::RequestKind::Write).AnswerError({0xDF, 0x80, 0xB6}));
            SetWindowTextA(GetDlgItem(window, kSimulationValue), "7,5");
            EXPECT_EQ(E_FAIL, driver.Apply());
            EXPECT_EQ(S_OK, driver.Page()->IsPageDirty());
            EXPECT_EQ(kRowModified, page.Map()[1].stateFlags & kRowModified);
            EXPECT_EQ(std::vector<BYTE>({0x41, 0x48, 0x00, 0x00}), device.ElementBytes(936));
            VARIANT_BOOL ok = VARIANT_FALSE;
            driver.ClosePage(&ok);
        }
        // Offline as a frame takes it there.
        ASSERT_EQ(S_OK, d.As<IDtm>()->PrepareToReleaseCommunication(&done));
        ASSERT_TRUE(PumpUntil([&] { return !d.Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); }));
        ASSERT_EQ(S_OK, d.As<IDtm>()->ReleaseCommunication(&done));
        session.Channel()->CloseAll();
    }
    EXPECT_TRUE(PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

}  // namespace
}  // namespace k7140::test
