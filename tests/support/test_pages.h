// Page classes for the page framework's tests: a dialog page over a small template with an
// edit field of each entry kind, a combo box, a check box, a bit list and push buttons, and an
// information page with the grid of the information pages. Both are registered in the
// process by CoRegisterClassObject under class ids of their own; their string table belongs
// to a resource handle of the tests.
#pragma once

#include <string>
#include <vector>

#include "pageframework/dialog_page.h"
#include "pageframework/information_page.h"
#include "support/test_composite_control.h"

namespace k7140::test {

inline constexpr CLSID CLSID_TestDialogPage = MakeGuid("{8C1D6F30-2B7E-4A51-9E0C-6D2F3A41B7E2}");
inline constexpr CLSID CLSID_TestInformationPage = MakeGuid("{8C1D6F31-2B7E-4A51-9E0C-6D2F3A41B7E2}");
inline constexpr CLSID CLSID_TestEmbeddedPage = MakeGuid("{8C1D6F33-2B7E-4A51-9E0C-6D2F3A41B7E2}");
inline constexpr CLSID CLSID_TestSimulationPage = MakeGuid("{8C1D6F34-2B7E-4A51-9E0C-6D2F3A41B7E2}");
inline constexpr char16_t kTestDialogPageName[] = u"Page_test_dialog Ctrl";

// The resource handle of the test pages' strings: title 900 "Test\\Dialog Page", help 901,
// doc 902; 910 "Loaded label"; the information page's title 920 "Information".
HINSTANCE TestPageResources();

// Controls of the dialog page and the parameters of its rows.
enum TestControl : int {
    kNumberEdit = 1001, kNumberLabel = 1002, kNumberUnit = 1003,  // 101 VT_R4 "%.4f", indicator
    kChoiceCombo = 1011, kChoiceLabel = 1012, kChoiceUnit = 1013, // 102 VT_UI1 enumeration, a drop-down
    kCountEdit = 1021, kCountLabel = 1022,                         // 103 VT_UI4 "%u"
    kEnabledCheck = 1031,                                          // 104 VT_UI1 check box
    kBitsList = 1041,                                              // 105 VT_UI4 bit enumeration
    kBytesEdit = 1051, kBytesLabel = 1052,                         // 106 VT_ARRAY|VT_UI1 "%s"
    kTextEdit = 1061,                                              // 107 VT_BSTR "%s", display only
    kPushButton = 1071, kDefaultButton = 1072,
    kProgressBar = 1081,                                           // 108 VT_UI1 "%u", progress colours, indicator
    kStaticValue = 1091,                                           // 109 VT_BSTR "%s" in a static
    kHintLabel = 1100,
    kLogoStatic = 1101,                                            // SS_BITMAP
};
inline constexpr LONG kNumberId = 101;
inline constexpr LONG kChoiceId = 102;
inline constexpr LONG kCountId = 103;
inline constexpr LONG kEnabledId = 104;
inline constexpr LONG kBitsId = 105;
inline constexpr LONG kBytesId = 106;
inline constexpr LONG kTextId = 107;
inline constexpr LONG kProgressId = 108;
inline constexpr LONG kStaticId = 109;
inline constexpr LONG kCyclicPeriod = 2000;  // rows 101 and 103

class TestDialogPage : public DialogPage {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return InterfaceMapOf<TestDialogPage>(); }
    TestDialogPage();
    ~TestDialogPage() override;

    // Recorded and passed on to the framework: what an override sees.
    HRESULT ApplyParameterById(LONG parameterId) override;
    HRESULT ReadParameterDisplay(LONG row, VARIANT* value) override;
    HRESULT OnFrameworkMessage(BSTR text) override;

    // The base forms the information pages and views use, beside the dialog level's.
    HRESULT ReadAsView(LONG row, VARIANT* value) { return PageFramework::ReadParameterDisplay(row, value); }
    HRESULT SetRowStateAsView(LONG row, LONG flags) { return SetRowStateAt(row, flags, false); }
    // The next show is a first show again (its control windows and indicators made anew).
    void RepeatFirstShow() { firstShowPending_ = true; }

    std::vector<std::string> applied;       // "101 vt4 1.5": the shown value when applied
    int displayReads = 0;
    std::vector<std::string> diagnostics;   // the framework's texts, as they reached the sink
    using PageFramework::Diagnostic;
    using PageFramework::DiagnosticText;
};

// A dialog page with two recording parameter controls (3001: rows 301 and 302; 3002: row
// 303) and an edit field 3003 (row 304).
inline constexpr int kFirstControl = 3001;
inline constexpr int kSecondControl = 3002;
inline constexpr int kEmbeddedPageEdit = 3003;

class TestEmbeddedPage : public DialogPage {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return InterfaceMapOf<TestEmbeddedPage>(); }
    TestEmbeddedPage();
    ~TestEmbeddedPage() override;
};

// A dialog page over the transmitter's simulation of analog input 1: enabled (940, a drop-down
// list), value (936, "%.4f") and status (939, "%u").
inline constexpr int kSimulationEnabled = 2001;
inline constexpr int kSimulationValue = 2002;
inline constexpr int kSimulationStatus = 2003;

class TestSimulationPage : public DialogPage {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return InterfaceMapOf<TestSimulationPage>(); }
    TestSimulationPage();
    ~TestSimulationPage() override;
};

class TestInformationPage : public InformationPage {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return InterfaceMapOf<TestInformationPage>(); }
    TestInformationPage();
    ~TestInformationPage() override;
};

// Test pages alive (to see that every page was freed).
int& TestPagesAlive();

// The class objects of the two pages (one reference for the caller).
IClassFactory* NewTestDialogPageFactory();
IClassFactory* NewTestInformationPageFactory();

// Both page classes registered in the process for the scope, the dialog page's user type
// name in the registry (for its translation).
class ScopedTestPages {
public:
    ScopedTestPages();
    ~ScopedTestPages();
    ScopedTestPages(const ScopedTestPages&) = delete;
    ScopedTestPages& operator=(const ScopedTestPages&) = delete;

private:
    ComPtr<IClassFactory> dialogFactory_;
    ComPtr<IClassFactory> informationFactory_;
    std::unique_ptr<ScopedTestClass> dialog_;
    std::unique_ptr<ScopedTestClass> information_;
    ComPtr<IClassFactory> embeddedFactory_;
    ComPtr<IClassFactory> controlFactory_;
    std::unique_ptr<ScopedTestClass> embedded_;
    std::unique_ptr<ScopedTestClass> control_;
    ComPtr<IClassFactory> simulationFactory_;
    std::unique_ptr<ScopedTestClass> simulation_;
};

}  // namespace k7140::test
