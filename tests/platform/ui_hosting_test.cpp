// ActiveX hosting: the host window, the composite control base and the property page base.
#include <gtest/gtest.h>

#include "platform/automation/string_resources.h"
#include "platform/com/com_init.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_page.h"
#include "support/registry_test_file.h"
#include "support/test_composite_control.h"
#include "support/ui_recorder.h"

namespace {

using namespace k7140::test;

class Hosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        factory_.Attach(NewTestCompositeFactory());
        registration_ = std::make_unique<ScopedTestClass>(CLSID_TestCompositeControl, kTestCompositeProgId, factory_.Get());
        ControlLog() = {};
    }
    void TearDown() override
    {
        recorder_.reset();
        registration_.reset();
        factory_ = nullptr;
        EXPECT_EQ(ControlLog().alive, 0);
        CoUninitialize();
    }

    HWND Host(const char16_t* name, std::span<const BYTE> data = {})
    {
        ActiveXCreationData creation{data};
        return CreateWindowExW(0, AXWIN_CLASS, name, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 100,
                               recorder_->Parent(), reinterpret_cast<HMENU>(6005), nullptr, &creation);
    }

    ScopedRegistryFile registry_;
    ComPtr<IClassFactory> factory_;
    std::unique_ptr<ScopedTestClass> registration_;
    std::unique_ptr<UiRecorder> recorder_ = std::make_unique<UiRecorder>();
};

// By ProgID or by braced CLSID, the host makes the control, starts it new without data and
// activates it inside itself; an unknown name leaves an empty host.
TEST_F(Hosting, HostsByProgIdAndClassIdAndStaysEmptyForUnknownNames)
{
    LPOLESTR clsidText = nullptr;
    StringFromCLSID(CLSID_TestCompositeControl, &clsidText);
    const std::u16string byClassId = clsidText;
    CoTaskMemFree(clsidText);
    for (const char16_t* name : {kTestCompositeProgId, byClassId.c_str()}) {
        ControlLog().calls.clear();
        HWND host = Host(name);
        ASSERT_NE(host, nullptr);
        ComPtr<IUnknown> control;
        ASSERT_EQ(S_OK, AtlAxGetControl(host, control.GetAddressOf()));
        ComPtr<IOleObject> object;
        EXPECT_EQ(S_OK, control.As(&object));
        EXPECT_EQ(ControlLog().calls, std::vector<std::string>{"InitNew"});
        // The control's dialog lives inside the host, sized to it.
        ASSERT_NE(ControlLog().window, nullptr);
        EXPECT_EQ(GetParent(ControlLog().window), host);
        RECT rect{};
        GetClientRect(ControlLog().window, &rect);
        EXPECT_EQ(rect.right, 200);
        // The registered message hands out the same object, without a reference of its own.
        const UINT message = RegisterWindowMessageW(WM_ATLGETCONTROL_NAME);
        EXPECT_EQ(reinterpret_cast<IUnknown*>(SendMessageW(host, message, 0, 0)), control.Get());
        control = nullptr;
        object = nullptr;
        DestroyWindow(host);
        EXPECT_EQ(ControlLog().alive, 0);  // released when its host went
    }
    for (const char16_t* name : {u"No.Such.Control", u"{00000000-1111-2222-3333-444444444444}", u"{broken", u""}) {
        HWND host = Host(name);
        ASSERT_NE(host, nullptr) << static_cast<const void*>(name);
        ComPtr<IUnknown> control;
        EXPECT_EQ(E_FAIL, AtlAxGetControl(host, control.GetAddressOf()));
        DestroyWindow(host);
    }
}

// The item's data reaches the control through IPersistStreamInit::Load; data the control
// refuses leaves the host empty and the control released.
TEST_F(Hosting, InitialisationDataIsLoadedAndRefusedDataLeavesTheHostEmpty)
{
    const BYTE good[] = {'K', '7', '1', '4', 0, 1};
    HWND host = Host(kTestCompositeProgId, good);
    ComPtr<IUnknown> control;
    EXPECT_EQ(S_OK, AtlAxGetControl(host, control.GetAddressOf()));
    EXPECT_EQ(ControlLog().calls, std::vector<std::string>{"Load 6 bytes"});
    control = nullptr;
    DestroyWindow(host);
    ControlLog().calls.clear();
    const BYTE hostile[] = {0xFF, 0xFF};
    host = Host(kTestCompositeProgId, hostile);
    EXPECT_EQ(E_FAIL, AtlAxGetControl(host, control.GetAddressOf()));
    EXPECT_EQ(ControlLog().calls, std::vector<std::string>{"Load 2 bytes"});
    EXPECT_EQ(ControlLog().alive, 0);
    DestroyWindow(host);
}

// A template item that names a class id becomes a host with the dialog's data for it.
TEST_F(Hosting, TemplateItemsNamingAClassIdBecomeHosts)
{
    static const BYTE data[] = {'K', '7', '1', '4'};
    static const DialogItemTemplate items[] = {
        {6005, u"{D1A5E3C2-7B44-4F0E-9A61-3C2B8E5F7A10}", nullptr, WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 100, 50},
    };
    static const DialogInitEntry init[] = {{6005, WM_OCC_LOADFROMSTREAM, data}};
    const DialogTemplate dialogTemplate{WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 120, 70, nullptr, 8,
                                        u"MS Sans Serif", items, init};
    HWND dialog = CreateDialogIndirectParamW(nullptr, &dialogTemplate, recorder_->Parent(), nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    HWND host = GetDlgItem(dialog, 6005);
    char16_t className[16] = {};
    GetClassNameW(host, className, 16);
    EXPECT_EQ(std::u16string(className), AXWIN_CLASS);
    EXPECT_EQ(ControlLog().calls, std::vector<std::string>{"Load 4 bytes"});
    DestroyWindow(dialog);
}

// WM_FORWARDMSG offers a message to the control's TranslateAccelerator: 1 when it took it.
TEST_F(Hosting, ForwardedMessagesReachTheControlsAccelerators)
{
    HWND host = Host(kTestCompositeProgId);
    MSG taken{ControlLog().window, WM_KEYDOWN, kTestControlKey, 0, 0, {0, 0}};
    EXPECT_EQ(SendMessageW(host, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&taken)), 1);
    MSG other{recorder_->Parent(), WM_KEYDOWN, VK_F4, 0, 0, {0, 0}};
    EXPECT_EQ(SendMessageW(host, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_EQ(ControlLog().calls, (std::vector<std::string>{"InitNew", "Key 113"}));
    HWND empty = Host(u"No.Such.Control");
    EXPECT_EQ(SendMessageW(empty, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(&taken)), 0);
    DestroyWindow(host);
    DestroyWindow(empty);
}

// The ambient background colour set through the host reaches the control, whose dialog
// then paints with it.
TEST_F(Hosting, AmbientBackgroundColourIsTheHosts)
{
    HWND host = Host(kTestCompositeProgId);
    ComPtr<IUnknown> hostObject;
    ASSERT_EQ(S_OK, AtlAxGetHost(host, hostObject.GetAddressOf()));
    ComPtr<IAxWinAmbientDispatch> ambient;
    ASSERT_EQ(S_OK, hostObject.As(&ambient));
    ASSERT_EQ(S_OK, ambient->put_BackColor(RGB(0, 128, 0)));
    EXPECT_EQ(ControlLog().calls.back(), "Ambient -701");
    Paint(ControlLog().window);
    PaintRecord record{};
    ASSERT_TRUE(GetPaintRecord(ControlLog().window, &record));
    EXPECT_EQ(record.brushColor, RGB(0, 128, 0));
    hostObject = nullptr;
    ambient = nullptr;
    DestroyWindow(host);
}

// The control's extent is its template's size in HIMETRIC; verbs it does not know are
// refused, the methods no caller needs answer E_NOTIMPL.
TEST_F(Hosting, CompositeControlExtentAndUnusedMethods)
{
    ComPtr<IOleObject> object;
    ASSERT_EQ(S_OK, factory_->CreateInstance(nullptr, IID_PPV_ARGS(object.GetAddressOf())));
    SIZEL extent{};
    ASSERT_EQ(S_OK, object->GetExtent(DVASPECT_CONTENT, &extent));
    EXPECT_EQ(extent.cx, 3969);  // 100 units = 150 pixels
    EXPECT_EQ(extent.cy, 2143);  // 50 units = 81 pixels
    EXPECT_EQ(E_FAIL, object->GetExtent(4, &extent));
    EXPECT_EQ(E_UNEXPECTED, object->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, object->EnumVerbs(nullptr));
    ComPtr<IViewObject2> view;
    ASSERT_EQ(S_OK, object.As(&view));
    EXPECT_EQ(E_NOTIMPL, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    ComPtr<IUnknown> a, b;
    object.As(&a);
    view.As(&b);
    EXPECT_EQ(a.Get(), b.Get());
    CLSID clsid{};
    EXPECT_EQ(S_OK, object->GetUserClassID(&clsid));
    EXPECT_EQ(clsid, CLSID_TestCompositeControl);
}

// A property page: its window is made at Activate as a child at the given rectangle; its
// information comes from the string table and the template.
const DialogItemTemplate kPageItems[] = {
    {10, WC_EDIT, u"", WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 100, 12},
};
const DialogTemplate kPageTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 276, 51, nullptr, 8, u"MS Sans Serif", kPageItems,
                                   {}};

class TestPage : public PropertyPageBase {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<TestPage, IPropertyPage>()};
        return map;
    }
    TestPage() : PropertyPageBase(kPageTemplate, Module(), 311, 313, 312) {}
    static HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(0x7311); }
    void MakeDirty() { SetDirty(true); }
};

class RecordingSite : public ComObjectRoot, public IPropertyPageSite {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<RecordingSite, IPropertyPageSite>()};
        return map;
    }
    HRESULT OnStatusChange(DWORD flags) override
    {
        changes.push_back(flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID*) override { return E_NOTIMPL; }
    HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
    std::vector<DWORD> changes;
};

TEST_F(Hosting, PropertyPageBase)
{
    static const StringTableEntry strings[] = {
        {311, u"Device\\Device Mode\\Analog Input 1 Block Mode"},
        {312, u"PAGE_FUNC1_BLOCK_MODE DocString"},
        {313, u"PAGE_FUNC1_BLOCK_MODE Help"},
    };
    RegisterStringTable(TestPage::Module(), strings);
    ComObject<TestPage>* page = nullptr;
    ASSERT_EQ(S_OK, ComObject<TestPage>::CreateInstance(&page));
    PROPPAGEINFO info{};
    ASSERT_EQ(S_OK, page->GetPageInfo(&info));
    EXPECT_EQ(std::u16string(info.pszTitle), u"Device\\Device Mode\\Analog Input 1 Block Mode");
    EXPECT_EQ(std::u16string(info.pszDocString), u"PAGE_FUNC1_BLOCK_MODE DocString");
    EXPECT_EQ(std::u16string(info.pszHelpFile), u"PAGE_FUNC1_BLOCK_MODE Help");
    EXPECT_EQ(info.size.cx, 414);  // 276 units
    EXPECT_EQ(info.size.cy, 83);   // 51 units
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);

    EXPECT_EQ(E_UNEXPECTED, page->Show(SW_SHOWNORMAL));
    const RECT area{5, 6, 505, 306};
    ASSERT_EQ(S_OK, page->Activate(recorder_->Parent(), &area, TRUE));
    EXPECT_EQ(E_UNEXPECTED, page->Activate(recorder_->Parent(), &area, TRUE));
    HWND window = page->Window();
    EXPECT_EQ(GetParent(window), recorder_->Parent());
    EXPECT_FALSE(IsWindowVisible(window));
    RECT rect{};
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 500);
    EXPECT_EQ(S_OK, page->Show(SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(window));

    ComObject<RecordingSite>* site = nullptr;
    ComObject<RecordingSite>::CreateInstance(&site);
    page->SetPageSite(site);
    EXPECT_EQ(S_FALSE, page->IsPageDirty());
    page->MakeDirty();
    page->MakeDirty();
    EXPECT_EQ(S_OK, page->IsPageDirty());
    EXPECT_EQ(S_OK, page->Apply());
    EXPECT_EQ(site->changes, (std::vector<DWORD>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE, 0}));
    page->SetPageSite(nullptr);
    site->Release();

    EXPECT_EQ(S_OK, page->Deactivate());
    EXPECT_FALSE(IsWindow(window));
    page->Release();
    UnregisterStringTable(TestPage::Module());
}

}  // namespace
