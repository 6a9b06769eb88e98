// The IconView with the real DTM of the built module, opened by the frame for "Offline
// Parameterize" through the ProgID the DTM names (the view's class and the stand-in pages
// registered in the process until the module holds them): registered, the data set locked,
// the function switched off while it is open; an edit stored in the data set and marked as
// differing from the device; closed through the DTM and the frame, with nothing left.
#include <gtest/gtest.h>

#include <optional>

#include "controls/control_lines.h"
#include "interfaces/IDtm.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/frame_session.h"
#include "lib/functions_demo.h"
#include "lib/user_interface_host.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "stand_in_pages.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/ui_recorder.h"
#include "view_fixture.h"

namespace k7140::test {
namespace {

bool OfflineParameterizeEnabled(frame::ConfiguredDtm& d)
{
    ScopedBstr list;
    d.As<IDtm>()->GetFunctions(
        ScopedBstr(u"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"runtime\"/>"),
        list.Receive());
    for (const frame::ListedFunction& function : frame::ReadFunctionList(std::u16string(list.View())))
        if (function.id == 150)
            return function.enabled;
    return false;
}

std::string StatusLines(HWND bar)
{
    ComPtr<IUnknown> control;
    ComPtr<IControlLines> lines;
    ScopedBstr text;
    if (FAILED(AtlAxGetControl(bar, control.GetAddressOf())) || FAILED(control.As(&lines)) ||
        FAILED(lines->GetLines(text.Receive())))
        return {};
    return WideToAnsi(text.View());
}

TEST(IconViewWithTheDtm, OpensLocksStoresAnEditAndClosesThroughTheDtm)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
    LPOLESTR clsid = nullptr;
    StringFromCLSID(CLSID_IconView, &clsid);
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, u"NORVEL_K7140.IconView\\CLSID", nullptr, clsid));
    CoTaskMemFree(clsid);
    ComPtr<IClassFactory> factory;
    factory.Attach(TestClassFactory<IconView>::Create());
    std::optional<ScopedViewClass> iconView(std::in_place, CLSID_IconView, factory.Get());
    std::optional<ScopedStandInPages> pages(std::in_place);
    {
        frame::ConfiguredDtm d(u"TT ICON", u"planningEngineer", frame::HostingSettings());
        ASSERT_EQ(S_OK, d.Configured());
        frame::UserInterfaceHost& host = frame::HostOf(d);
        VARIANT_BOOL opened = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.Frame().OpenActiveXControlRequest(
                            ScopedBstr(d.Tag()), ScopedBstr(frame::UserInterfaceHost::FunctionCall(150)), &opened));
        ASSERT_EQ(VARIANT_TRUE, opened);
        ASSERT_EQ(1u, host.Open().size());
        ASSERT_FALSE(host.Open()[0].standIn);
        EXPECT_TRUE(host.Open()[0].inPlace);
        ASSERT_TRUE(PumpUntil([&] { return !d.Log()->CallsOf("OnFunctionChanged").empty(); }));
        EXPECT_FALSE(OfflineParameterizeEnabled(d));
        EXPECT_EQ(1u, d.Log()->CallsOf("LockDataSet").size());

        ComPtr<IIconView> dual;
        ASSERT_EQ(S_OK, host.Open()[0].control.As(&dual));
        IconView& view = static_cast<IconView&>(*dual.Get());
        // Configured (state 8); the DTM holds the data set's lock for the view, so nobody else
        // locks it against editing.
        const std::string panes = StatusLines(view.StatusBarWindow());
        EXPECT_NE(std::string::npos, panes.find("state pane 1: picture 4")) << panes;
        EXPECT_NE(std::string::npos, panes.find("state pane 2: picture 1")) << panes;
        EXPECT_NE(std::string::npos, panes.find("\"Norvel\", 80 pixels")) << panes;

        // The tag description typed into the device page's grid, stored when the group changes.
        HWND page = static_cast<StandInPage*>(static_cast<PropertyPageBase*>(view.Page(0)))->Window();
        ComPtr<IUnknown> grid;
        ComPtr<IOleWindow> gridWindow;
        HWND gridHandle = nullptr;
        ASSERT_EQ(S_OK, AtlAxGetControl(GetDlgItem(page, kInformationGridId), grid.GetAddressOf()));
        ASSERT_EQ(S_OK, grid.As(&gridWindow));
        gridWindow->GetWindow(&gridHandle);
        ClickAt(gridHandle, POINT{20, 5});
        TypeText("TT NEW");
        PressKey(VK_RETURN);
        ASSERT_EQ(S_OK, view.Page(0)->IsPageDirty());
        LVITEMW item{};
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(GetDlgItem(view.Window(), kIconViewGroupListId), LVM_SETITEMSTATE, 2,
                     reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(2, view.CurrentGroup());
        ScopedVariant id(ULONG{317});
        ScopedVariant value;
        ASSERT_EQ(S_OK, d.As<IParameterAccess>()->GetParameterValue(id.Get(), value.Receive()));
        ASSERT_EQ(VT_BSTR, value.type());
        EXPECT_EQ(u"TT NEW", std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)));
        ScopedVariant mask(LONG{0x4000});
        ScopedVariant flags;
        ASSERT_EQ(S_OK, d.As<IParameterAttributes>()->GetParameterAttribute(id.Get(), mask.Get(), flags.Receive()));
        ScopedVariant number;
        ASSERT_EQ(S_OK, VariantChangeType(number.Receive(), flags.ptr(), 0, VT_I4));
        EXPECT_EQ(0x02, number.Get().lVal & 0x02);

        // Close: through the DTM's CloseUserInterface to the frame, which releases the view.
        SendMessageW(view.Window(), WM_COMMAND, MAKEWPARAM(kIconViewCloseId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(view.Window(), kIconViewCloseId)));
        dual.Reset();
        ASSERT_TRUE(PumpUntil([&] { return host.Open().empty() && host.Closing() == 0; }));
        ASSERT_TRUE(PumpUntil([&] { return d.Log()->CallsOf("OnApplicationClosed").size() == 1; }));
        EXPECT_TRUE(OfflineParameterizeEnabled(d));
        EXPECT_EQ(1u, d.Log()->CallsOf("UnlockDataSet").size());
        EXPECT_EQ(0, Steering().alive);
        EXPECT_TRUE(d.Log()->InvalidDocuments().empty());
        EXPECT_EQ(0u, d.Log()->OffThreadCalls());
    }
    pages.reset();
    iconView.reset();
    EXPECT_TRUE(PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

}  // namespace
}  // namespace k7140::test
