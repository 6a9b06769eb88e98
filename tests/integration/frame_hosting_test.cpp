// The frame hosting a user interface that is an ActiveX composite control: the DTM names its
// ProgID, the frame opens it through OpenActiveXControlRequest in its window; it gets keys
// through the frame's loop and closes after its own close request, which the frame answers
// at once and carries out after the current message; it is released leak-free.
#include <gtest/gtest.h>

#include <functional>

#include "interfaces/IDtmActiveXControl.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IUserInterfaceServices.h"
#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "lib/ui_driver.h"
#include "lib/user_interface_host.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/registry/registry_text.h"
#include "platform/ui/active_object.h"
#include "platform/ui/composite_control.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"

namespace {

constexpr CLSID CLSID_TestView = MakeGuid("{6E0B2C47-9A1D-4C3B-8F52-1D7E4A9C0B31}");
constexpr char16_t kTestViewClsid[] = u"{6E0B2C47-9A1D-4C3B-8F52-1D7E4A9C0B31}";
// The ProgID the DTM names for its function 150.
constexpr char16_t kViewProgId[] = u"NORVEL_K7140.IconView";
constexpr UINT kCloseRequest = 0x1600;

const DialogItemTemplate kViewItems[] = {
    {101, WC_EDIT, u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 10, 10, 80, 12},
    {IDOK, WC_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 30, 40, 14},
};
const DialogTemplate kViewTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 200, 100, nullptr, 8,
                                   u"MS Sans Serif", kViewItems, {}};

struct ViewLog {
    int alive = 0;
    std::vector<std::string> calls;
    VARIANT_BOOL lastCloseAnswer = VARIANT_FALSE;
    // What happens inside Init once it has registered, and whether it then fails.
    std::function<void()> duringInit;
    bool initFails = false;
};
ViewLog g_view;

// A view as the DTM's are: Init registers it with the DTM, OK posts the close request to its
// own window, which asks the DTM to close it (CloseUserInterface) when it is carried out;
// PrepareToRelease unregisters it.
class TestView : public CompositeControlBase, public DispatchImpl<IDtmActiveXControl> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static const auto map = JoinInterfaceMaps(
            std::array{InterfaceEntry<TestView, IDtmActiveXControl>(), InterfaceEntry<TestView, IDispatch, IDtmActiveXControl>()},
            CompositeControlEntries<TestView>());
        return map;
    }
    TestView() : CompositeControlBase(kViewTemplate, nullptr) { ++g_view.alive; }
    ~TestView() override { --g_view.alive; }

    HRESULT Init(BSTR invokeId, BSTR, IDtm* dtm, VARIANT_BOOL* result) override
    {
        g_view.calls.push_back("Init");
        invokeId_ = invokeId != nullptr ? invokeId : u"";
        dtm_ = dtm;
        ComPtr<IUserInterfaceRegistry> registry;
        *result = dtm_ != nullptr && SUCCEEDED(dtm_.As(&registry)) &&
                          registry->RegisterUserInterface(ScopedBstr(invokeId_), static_cast<IDtmActiveXControl*>(this), 0) == S_OK
                      ? VARIANT_TRUE
                      : VARIANT_FALSE;
        if (g_view.duringInit)
            g_view.duringInit();
        if (g_view.initFails)
            *result = VARIANT_FALSE;
        return *result != VARIANT_FALSE ? S_OK : S_FALSE;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        g_view.calls.push_back("PrepareToRelease");
        ComPtr<IUserInterfaceRegistry> registry;
        if (dtm_ != nullptr && SUCCEEDED(dtm_.As(&registry)))
            registry->UnregisterUserInterface(ScopedBstr(invokeId_));
        dtm_ = nullptr;
        *result = VARIANT_TRUE;
        return S_OK;
    }

protected:
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT& result) override
    {
        if (message == WM_COMMAND && LOWORD(static_cast<DWORD>(wParam)) == IDOK) {
            PostMessageW(window, kCloseRequest, 0, 0);
            return true;
        }
        if (message == kCloseRequest) {
            g_view.calls.push_back("close request");
            ComPtr<IUserInterfaceServices> services;
            g_view.lastCloseAnswer = VARIANT_FALSE;
            if (dtm_ != nullptr && SUCCEEDED(dtm_.As(&services)))
                services->CloseUserInterface(ScopedBstr(invokeId_), &g_view.lastCloseAnswer);
            g_view.calls.push_back(g_view.lastCloseAnswer != VARIANT_FALSE ? "closed" : "refused");
            result = 1;
            return true;
        }
        return false;
    }

private:
    std::u16string invokeId_;
    ComPtr<IDtm> dtm_;
};

class ViewFactory : public ClassFactoryBase {
public:
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** object) override
    {
        return ComObject<TestView>::CreateInstance(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

TEST(FrameHosting, AViewOpenedByTheDtmsProgIdSitsInTheFrameGetsKeysAndClosesAfterItsOwnRequest)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, (std::u16string(kViewProgId) + u"\\CLSID").c_str(),
                                          nullptr, kTestViewClsid));
    g_view = {};
    ComPtr<IClassFactory> factory(new ViewFactory);
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_TestView, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    {
        frame::ConfiguredDtm d(u"TT HOST", u"operator", frame::HostingSettings());
        ASSERT_EQ(d.Configured(), S_OK);
        frame::UserInterfaceHost& host = frame::HostOf(d);
        VARIANT_BOOL opened = VARIANT_FALSE;
        ASSERT_EQ(d.Frame().OpenActiveXControlRequest(ScopedBstr(d.Tag()),
                                                      ScopedBstr(frame::UserInterfaceHost::FunctionCall(150)), &opened),
                  S_OK);
        EXPECT_EQ(opened, VARIANT_TRUE);
        ASSERT_EQ(host.Open().size(), 1u);
        EXPECT_FALSE(host.Open()[0].standIn);
        EXPECT_TRUE(host.Open()[0].inPlace);
        EXPECT_EQ(g_view.calls, std::vector<std::string>{"Init"});

        // In place in the frame window, UI-active, the focus on its first control.
        const HWND frameWindow = host.Window().Window();
        frame::UiDriver user(frameWindow);
        const HWND edit = user.Find(101);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(GetAncestor(edit, GA_ROOT), frameWindow);
        EXPECT_EQ(GetFocus(), edit);
        ComPtr<IOleInPlaceActiveObject> active;
        active.Attach(GetThreadActiveObject());
        EXPECT_TRUE(active);
        active = nullptr;

        // Keys reach it through the frame's loop: typing, Tab to OK, Enter presses it.
        user.Type(u"12");
        char16_t text[8] = {};
        GetWindowTextW(edit, text, 8);
        EXPECT_EQ(std::u16string(text), u"12");
        user.Press(VK_TAB);
        EXPECT_EQ(GetFocus(), user.Find(IDOK));

        // The frame refuses: the view stays.
        host.refuseClose = true;
        user.Press(VK_RETURN);
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return g_view.calls.size() == 3; }));
        EXPECT_EQ(g_view.lastCloseAnswer, VARIANT_FALSE);
        EXPECT_EQ(host.Open().size(), 1u);
        EXPECT_EQ(host.Window().ShownCount(), 1u);

        // The frame agrees: TRUE at once, the release after the message that asked.
        host.refuseClose = false;
        user.Press(VK_RETURN);
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return g_view.alive == 0; }));
        EXPECT_EQ(g_view.lastCloseAnswer, VARIANT_TRUE);
        // Told after its own message has ended, not inside its request.
        EXPECT_EQ(g_view.calls, (std::vector<std::string>{"Init", "close request", "refused", "close request", "closed",
                                                          "PrepareToRelease"}));
        EXPECT_TRUE(host.Open().empty());
        EXPECT_EQ(host.Closing(), 0u);
        EXPECT_EQ(host.Window().ShownCount(), 0u);
        EXPECT_EQ(GetThreadActiveObject(), nullptr);
        EXPECT_EQ(user.Find(101), nullptr);
        EXPECT_EQ(d.Log()->CallsOf("CloseActiveXControlRequest").size(), 2u);
        EXPECT_EQ(d.Log()->OffThreadCalls(), 0u);
    }
    CoRevokeClassObject(cookie);
    EXPECT_TRUE(k7140::test::PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

// A view that cannot start is told to end its work (PrepareToRelease) before the frame lets
// it go, as a view that started is; one the user closes while it starts leaves the frame's
// list and window once and is told once, whether its start then succeeds or fails.
TEST(FrameHosting, AViewThatCannotStartOrIsClosedWhileItStartsIsToldOnceAndGoes)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, (std::u16string(kViewProgId) + u"\\CLSID").c_str(),
                                          nullptr, kTestViewClsid));
    ComPtr<IClassFactory> factory(new ViewFactory);
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_TestView, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    {
        frame::ConfiguredDtm d(u"TT HOST", u"operator", frame::HostingSettings());
        ASSERT_EQ(d.Configured(), S_OK);
        frame::UserInterfaceHost& host = frame::HostOf(d);
        for (const bool closed : {false, true})
            for (const bool fails : {false, true}) {
                if (!closed && !fails)
                    continue;
                SCOPED_TRACE(std::string(closed ? "closed while it starts" : "") + (fails ? " its start fails" : ""));
                g_view = {};
                g_view.initFails = fails;
                if (closed)
                    g_view.duringInit = [&] {
                        ASSERT_EQ(host.Open().size(), 1u);
                        VARIANT_BOOL agreed = VARIANT_FALSE;
                        host.Close(ScopedBstr(host.Open().back().invokeId).Get(), &agreed);
                        EXPECT_EQ(agreed, VARIANT_TRUE);
                        k7140::test::PumpUntil([&] { return host.Closing() == 0; });
                    };
                const frame::OpeningReport opened =
                    host.Open(d.Dtm(), frame::UserInterfaceHost::FunctionCall(150));
                EXPECT_EQ(SUCCEEDED(opened.hr), !fails);
                ASSERT_TRUE(k7140::test::PumpUntil([&] { return g_view.alive == 0; }));
                EXPECT_EQ(g_view.calls, (std::vector<std::string>{"Init", "PrepareToRelease"}));
                EXPECT_TRUE(host.Open().empty());
                EXPECT_EQ(host.Closing(), 0u);
                EXPECT_EQ(host.Window().ShownCount(), 0u);
            }
    }
    g_view = {};
    CoRevokeClassObject(cookie);
    EXPECT_TRUE(k7140::test::PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
}

}  // namespace
