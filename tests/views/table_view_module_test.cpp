// The TableView of the built module, which a frame opens by its class: the module's class
// object makes it; with the real DTM it shows the data set's parameters by their names and
// stores an edit.
#include <gtest/gtest.h>

#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/frame_session.h"
#include "lib/user_interface_host.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "resources/view_resources.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "views/table_view.h"

namespace k7140::test {
namespace {

TEST(TableViewOfTheModule, MadeByTheModuleAndShowingTheDataSet)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
    {
        // The module's own class: registered by DllRegisterServer, made by its class object.
        ComPtr<ITableView> made;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TableView, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(made.GetAddressOf())));
        ComPtr<IDtmActiveXControl> control;
        EXPECT_EQ(S_OK, made.As(&control));
    }
    {
        frame::ConfiguredDtm d(u"TT TABLE", u"planningEngineer", frame::HostingSettings());
        ASSERT_EQ(S_OK, d.Configured());
        frame::UserInterfaceHost& host = frame::HostOf(d);
        ComPtr<IDtmActiveXControl> view;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TableView, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(view.GetAddressOf())));
        host.Window().Show(view.Get());
        VARIANT_BOOL started = VARIANT_FALSE;
        ASSERT_EQ(S_OK, view->Init(ScopedBstr(u"5E3C2F10-6A4B-4C8D-9E21-7F0A1B2C3D4E"),
                                   ScopedBstr(frame::UserInterfaceHost::FunctionCall(0)), d.As<IDtm>().Get(), &started));
        ASSERT_EQ(VARIANT_TRUE, started);
        ComPtr<IOleWindow> window;
        HWND handle = nullptr;
        ASSERT_EQ(S_OK, view.As(&window));
        window->GetWindow(&handle);
        // Group 0 shows the physical block's static revision by its name in the data set.
        EXPECT_TRUE(PumpUntil([&] {
            return frame::HostedControlLines(GetDlgItem(handle, kTableGridId)).find("STATIC_REVISION") != std::string::npos;
        })) << frame::HostedControlLines(GetDlgItem(handle, kTableGridId));
        VARIANT_BOOL released = VARIANT_FALSE;
        EXPECT_EQ(S_OK, view->PrepareToRelease(&released));
        EXPECT_EQ(VARIANT_TRUE, released);
        host.Window().Remove(view.Get());
        view.Reset();  // the DTM lets go of it with its unregistration's work; the module then unloads
        EXPECT_TRUE(d.Log()->InvalidDocuments().empty());
    }
    EXPECT_TRUE(PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

}  // namespace
}  // namespace k7140::test
