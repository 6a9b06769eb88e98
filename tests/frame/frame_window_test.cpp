// The frame hosting a user interface: a composite control opened in the frame window, fed
// keys through the frame's loop, closed after its own close request and released.
#include <gtest/gtest.h>

#include <functional>

#include "interfaces/IDtmActiveXControl.h"
#include "lib/ui_driver.h"
#include "lib/frame_window.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/com_init.h"
#include "platform/ui/active_object.h"
#include "platform/ui/composite_control.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "support/pump_until.h"

namespace {

constexpr CLSID CLSID_TestView = MakeGuid("{6E0B2C47-9A1D-4C3B-8F52-1D7E4A9C0B31}");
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
    std::function<void(const std::u16string&)> closeRequest;  // what the DTM does with one
};
ViewLog g_view;

// A view as the DTM's are: OK posts the close request to its own window, which asks for the
// close when it is carried out.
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

    HRESULT Init(BSTR invokeId, BSTR, IDtm*, VARIANT_BOOL* result) override
    {
        invokeId_ = invokeId != nullptr ? invokeId : u"";
        g_view.calls.push_back("Init");
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        g_view.calls.push_back("PrepareToRelease");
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
            if (g_view.closeRequest)
                g_view.closeRequest(invokeId_);
            result = 1;
            return true;
        }
        return false;
    }

private:
    std::u16string invokeId_;
};

class ViewFactory : public ClassFactoryBase {
public:
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** object) override
    {
        return ComObject<TestView>::CreateInstance(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

TEST(FrameWindow, AViewSitsInTheFrameGetsKeysAndClosesAfterItsOwnRequest)
{
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    g_view = {};
    auto* factory = new ViewFactory;
    factory->AddRef();
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_TestView, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    {
        frame::FrameWindow host;
        g_view.closeRequest = [&](const std::u16string& invokeId) { host.RequestClose(invokeId); };
        const std::u16string invokeId = frame::NewInvokeId();
        EXPECT_EQ(invokeId.size(), 36u);
        VARIANT_BOOL opened = VARIANT_FALSE;
        ASSERT_EQ(S_OK, host.Open(CLSID_TestView, invokeId, nullptr, nullptr, &opened));
        EXPECT_EQ(opened, VARIANT_TRUE);
        EXPECT_EQ(host.OpenCount(), 1u);
        // In place in the frame window, UI-active, the focus on its first control.
        frame::UiDriver user(host.Window());
        HWND edit = user.Find(101);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(GetAncestor(edit, GA_ROOT), host.Window());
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
        user.Press(VK_RETURN);
        ASSERT_TRUE(k7140::test::PumpUntil([&] { return host.OpenCount() == 0; }));
        EXPECT_EQ(g_view.calls, (std::vector<std::string>{"Init", "close request", "PrepareToRelease"}));
        EXPECT_EQ(host.Steps(), (std::vector<std::string>{"CoCreateInstance -> created", "DoVerb OLEIVERB_SHOW -> shown",
                                                          "Init -> TRUE", "PrepareToRelease -> TRUE", "released"}));
        EXPECT_EQ(g_view.alive, 0);
        EXPECT_EQ(GetThreadActiveObject(), nullptr);
        g_view.closeRequest = nullptr;
    }
    CoRevokeClassObject(cookie);
    factory->Release();
    CoUninitialize();
}

}  // namespace
