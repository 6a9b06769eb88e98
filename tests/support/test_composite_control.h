// A small composite control for tests, registered in the process under a class id and a
// ProgID (CoRegisterClassObject and the ProgID key), and what it was told.
#pragma once

#include <string>
#include <vector>

#include "platform/com/class_creation.h"
#include "platform/com/class_factory.h"
#include "platform/ui/composite_control.h"

namespace k7140::test {

inline constexpr CLSID CLSID_TestCompositeControl = MakeGuid("{D1A5E3C2-7B44-4F0E-9A61-3C2B8E5F7A10}");
inline constexpr char16_t kTestCompositeProgId[] = u"K7140Test.CompositeControl.1";
// Initialisation data the control accepts begins with these four bytes.
inline constexpr BYTE kTestControlMagic[4] = {'K', '7', '1', '4'};
// The control consumes this key in its TranslateAccelerator.
inline constexpr BYTE kTestControlKey = 0x71;  // F2
inline constexpr int kTestControlEditId = 101;

struct TestControlLog {
    int alive = 0;                    // objects in existence
    std::vector<std::string> calls;   // "InitNew", "Load 6 bytes", "Ambient -701", "Key 113"
    HWND window = nullptr;            // the last control's window
};
TestControlLog& ControlLog();

class TestCompositeControl : public CompositeControlBase {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();
    TestCompositeControl();
    ~TestCompositeControl() override;

    HRESULT Load(IStream* stream) override;
    HRESULT InitNew() override;
    HRESULT TranslateAccelerator(LPMSG msg) override;
    HRESULT OnAmbientPropertyChange(DISPID id) override;
    using CompositeControlBase::InitNew;
    using CompositeControlBase::Load;

protected:
    const CLSID& ClassId() const override { return CLSID_TestCompositeControl; }
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

// Registers a class object for T under clsid (and the ProgID, when given) for its scope.
class ScopedTestClass {
public:
    ScopedTestClass(REFCLSID clsid, const char16_t* progId, IClassFactory* factory);
    ~ScopedTestClass();
    ScopedTestClass(const ScopedTestClass&) = delete;
    ScopedTestClass& operator=(const ScopedTestClass&) = delete;

private:
    DWORD cookie_ = 0;
};

// The class object of TestCompositeControl (one reference for the caller).
IClassFactory* NewTestCompositeFactory();

}  // namespace k7140::test
