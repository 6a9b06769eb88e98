#include "support/test_composite_control.h"

#include <algorithm>
#include <array>

#include "platform/registry/registry_text.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "support/test_class_factory.h"

namespace k7140::test {
namespace {

const DialogItemTemplate kItems[] = {
    {kTestControlEditId, WC_EDIT, u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 10, 10, 60, 12},
    {1, WC_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 30, 40, 14},
};
const DialogTemplate kTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 100, 50, nullptr, 8, u"MS Sans Serif",
                               kItems, {}};

}  // namespace

TestControlLog& ControlLog()
{
    static TestControlLog log;
    return log;
}

std::span<const InterfaceMapEntry> TestCompositeControl::InterfaceMap()
{
    static constexpr auto map = CompositeControlEntries<TestCompositeControl>();
    return map;
}

TestCompositeControl::TestCompositeControl() : CompositeControlBase(kTemplate, nullptr) { ++ControlLog().alive; }

TestCompositeControl::~TestCompositeControl() { --ControlLog().alive; }

HRESULT TestCompositeControl::Load(IStream* stream)
{
    std::array<BYTE, 64> bytes{};
    ULONG read = 0;
    if (stream == nullptr || FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)))
        return E_FAIL;
    ControlLog().calls.push_back("Load " + std::to_string(read) + " bytes");
    if (read < sizeof(kTestControlMagic) || !std::equal(std::begin(kTestControlMagic), std::end(kTestControlMagic), bytes.begin()))
        return E_FAIL;
    return S_OK;
}

HRESULT TestCompositeControl::InitNew()
{
    ControlLog().calls.push_back("InitNew");
    return S_OK;
}

HRESULT TestCompositeControl::TranslateAccelerator(LPMSG msg)
{
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == kTestControlKey) {
        ControlLog().calls.push_back("Key " + std::to_string(msg->wParam));
        return S_OK;
    }
    return CompositeControlBase::TranslateAccelerator(msg);
}

HRESULT TestCompositeControl::OnAmbientPropertyChange(DISPID id)
{
    ControlLog().calls.push_back("Ambient " + std::to_string(id));
    return CompositeControlBase::OnAmbientPropertyChange(id);
}

bool TestCompositeControl::ProcessWindowMessage(HWND window, UINT message, WPARAM, LPARAM, LRESULT&)
{
    if (message == WM_INITDIALOG)
        ControlLog().window = window;
    return false;
}

ScopedTestClass::ScopedTestClass(REFCLSID clsid, const char16_t* progId, IClassFactory* factory)
{
    CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
    if (progId != nullptr) {
        LPOLESTR text = nullptr;
        StringFromCLSID(clsid, &text);
        RegWriteText(HKEY_CLASSES_ROOT, (std::u16string(progId) + u"\\CLSID").c_str(), nullptr, text);
        CoTaskMemFree(text);
    }
}

ScopedTestClass::~ScopedTestClass() { CoRevokeClassObject(cookie_); }

IClassFactory* NewTestCompositeFactory() { return TestClassFactory<TestCompositeControl>::Create(); }

}  // namespace k7140::test
