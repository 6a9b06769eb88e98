#include "support/test_pages.h"

#include "interfaces/OutsideControlClasses.h"
#include "platform/automation/code_page.h"
#include "platform/automation/string_resources.h"
#include "platform/registry/registry_text.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "support/fake_dtm.h"
#include "support/recording_parameter_control.h"
#include "support/test_class_factory.h"

namespace k7140::test {
namespace {

const int kResourceMarker = 0;

constexpr StringTableEntry kStrings[] = {
    {900, u"Test\\Dialog Page"},
    {901, u"PAGE_TEST_DIALOG Help"},
    {902, u"PAGE_TEST_DIALOG DocString"},
    {910, u"Loaded label"},
    {920, u"Information"},
    {921, u"Help File Name"},
    {922, u"Your Help String"},
};

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFTNOWORDWRAP;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

const DialogItemTemplate kDialogItems[] = {
    {kNumberLabel, WC_STATIC, u"&Number", kLabel, 0, 10, 10, 100, 12},
    {kNumberEdit, WC_EDIT, u"", kEdit, 0, 120, 10, 100, 12},
    {kNumberUnit, WC_STATIC, u"", kLabel, 0, 232, 10, 40, 12},
    {kChoiceLabel, WC_STATIC, u"&Choice", kLabel, 0, 10, 30, 100, 12},
    {kChoiceCombo, WC_COMBOBOX, u"", WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN, 0, 120, 30, 100, 120},
    {kChoiceUnit, WC_STATIC, u"", kLabel, 0, 232, 30, 40, 12},
    {kCountLabel, WC_STATIC, u"C&ount", kLabel, 0, 10, 50, 100, 12},
    {kCountEdit, WC_EDIT, u"", kEdit, 0, 120, 50, 100, 12},
    {kEnabledCheck, WC_BUTTON, u"&Enabled", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY, 0, 10, 70, 100, 12},
    {kBitsList, WC_LISTBOX, u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_MULTIPLESEL | LBS_NOTIFY, 0, 120, 70, 100, 40},
    {kBytesLabel, WC_STATIC, u"&Bytes", kLabel, 0, 10, 120, 100, 12},
    {kBytesEdit, WC_EDIT, u"", kEdit, 0, 120, 120, 100, 12},
    {kTextEdit, WC_EDIT, u"", kEdit, 0, 120, 140, 100, 12},
    {kPushButton, WC_BUTTON, u"&Reset", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, 10, 160, 50, 14},
    {kDefaultButton, WC_BUTTON, u"&Go", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | BS_NOTIFY, 0, 70, 160, 50, 14},
    {kProgressBar, PROGRESS_CLASS, u"", WS_VISIBLE, 0, 140, 160, 80, 10},
    {kStaticValue, WC_STATIC, u"", kLabel, 0, 232, 140, 40, 12},
    {kLogoStatic, WC_STATIC, u"", WS_VISIBLE | SS_BITMAP, 0, 232, 160, 20, 20},
};
const DialogTemplate kDialogTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 276, 181, nullptr, 8, u"MS Sans Serif",
                                     kDialogItems, {}};

const DialogItemTemplate kInformationItems[] = {
    {kInformationGridId, u"{5231CC7E-9011-43D0-9A7D-530B3564A164}", u"", WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 351, 186},
};
const DialogTemplate kInformationTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 351, 186, nullptr, 8,
                                          u"MS Sans Serif", kInformationItems, {}};

const DialogItemTemplate kEmbeddedItems[] = {
    {kFirstControl, u"{8C1D6F32-2B7E-4A51-9E0C-6D2F3A41B7E2}", u"", WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 100, 40},
    {kSecondControl, u"{8C1D6F32-2B7E-4A51-9E0C-6D2F3A41B7E2}", u"", WS_VISIBLE | WS_TABSTOP, 0, 10, 60, 100, 40},
    {kEmbeddedPageEdit, WC_EDIT, u"", kEdit, 0, 120, 10, 100, 12},
};
const DialogTemplate kEmbeddedTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 276, 120, nullptr, 8,
                                       u"MS Sans Serif", kEmbeddedItems, {}};

std::span<const ParameterMapRow> EmbeddedMap()
{
    static const ParameterMapRow rows[] = {
        {301, "Alpha", 0, kFirstControl, "%s", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0},
        {302, "Beta", 0, kFirstControl, "%g", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0},
        {303, "Gamma", 0, kSecondControl, "%u", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0},
        {304, "Delta", 0, kEmbeddedPageEdit, "%d", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0},
        {},
    };
    return rows;
}

const DialogItemTemplate kSimulationItems[] = {
    {kSimulationEnabled, WC_COMBOBOX, u"", WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 120, 10, 100, 120},
    {kSimulationValue, WC_EDIT, u"", kEdit, 0, 120, 30, 100, 12},
    {kSimulationStatus, WC_EDIT, u"", kEdit, 0, 120, 50, 100, 12},
};
const DialogTemplate kSimulationTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 306, 91, nullptr, 8,
                                         u"MS Sans Serif", kSimulationItems, {}};

std::span<const ParameterMapRow> SimulationMap()
{
    static const ParameterMapRow rows[] = {
        {940, "func1_SIMULATION_ENABLED", 0, kSimulationEnabled, "", 0x01, 0, nullptr, nullptr, 1, -1, 0, 0},
        {936, "func1_SIMULATION_VALUE", 0, kSimulationValue, "%.4f", 0x01, 0, nullptr, nullptr, 1, -1, 0, 0},
        {939, "func1_SIMULATION_STATUS", 0, kSimulationStatus, "%u", 0x01, 0, nullptr, nullptr, 1, -1, 0, 0},
        {},
    };
    return rows;
}

std::span<const ParameterMapRow> DialogMap()
{
    static const ParameterMapRow rows[] = {
        {kNumberId, "Number", 0, kNumberEdit, "%.4f", 0x01, 0, nullptr, nullptr, 1, -1, kCyclicPeriod, kNumberUnit},
        {kChoiceId, "Choice", 0, kChoiceCombo, "", 0x01, 0x04, nullptr, nullptr, 0, -1, 0, kChoiceUnit},
        {kCountId, "Count", 0, kCountEdit, "%u", 0x01, 0, nullptr, nullptr, 0, -1, kCyclicPeriod, 0},
        {kEnabledId, "Enabled", 0, kEnabledCheck, "%u", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0},
        {kBitsId, "Bits", 0, kBitsList, "", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0},
        {kBytesId, "Bytes", 0, kBytesEdit, "%s", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0},
        {kTextId, "Text", 910, kTextEdit, "%s", 0, 0, nullptr, nullptr, 0, -2, 0, 0, TestPageResources()},
        {kProgressId, "Progress", 0, kProgressBar, "%u", 0x01, kColourProgressBar, nullptr, nullptr, 1, -1, 0, 0},
        {kStaticId, "Static", 0, kStaticValue, "%s", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0},
        {},
    };
    return rows;
}

std::span<const ParameterMapRow> InformationMap()
{
    static const ParameterMapRow rows[] = {
        {201, "Tag", 0, kInformationGridId, "%s", 0x01, kColourWordUncoloured, nullptr, nullptr, 0, -1, 0, 0},
        {202, "Scale", 0, kInformationGridId, "%g", 0x01, kColourWordUncoloured, nullptr, nullptr, 0, -1, 0, 0},
        {203, "Mode", 0, kInformationGridId, "%u", 0x01, kColourWordUncoloured, nullptr, nullptr, 0, -1, 0, 0},
        {},
    };
    return rows;
}

constexpr ControlName kDialogNames[] = {
    {kNumberLabel, "IDC_STATIC_PAGE_TEST_DIALOG_NUMBER"},
    {kChoiceLabel, "IDC_STATIC_PAGE_TEST_DIALOG_CHOICE"},
    {kCountLabel, "IDC_STATIC_PAGE_TEST_DIALOG_COUNT"},
    {kBytesLabel, "IDC_STATIC_PAGE_TEST_DIALOG_BYTES"},
    {kLogoStatic, "IDC_STATIC_PAGE_TEST_DIALOG_LOGO"},
    {kHintLabel, "IDC_STATIC_HINT"},
    {1, "IDOK"},
    {2, "IDCANCEL"},
    {0, nullptr},
};

const PageClassData kDialogClass{&CLSID_TestDialogPage, &kDialogTemplate, 900, 901, 902, &DialogMap, kDialogNames};
const PageClassData kInformationClass{&CLSID_TestInformationPage, &kInformationTemplate, 920, 921, 922, &InformationMap,
                                      {}};

const PageClassData kSimulationClass{&CLSID_TestSimulationPage, &kSimulationTemplate, 900, 901, 902, &SimulationMap, {}};
const PageClassData kEmbeddedClass{&CLSID_TestEmbeddedPage, &kEmbeddedTemplate, 900, 901, 902, &EmbeddedMap, {}};

}  // namespace

HINSTANCE TestPageResources()
{
    static const HINSTANCE handle = [] {
        auto* instance = reinterpret_cast<HINSTANCE>(const_cast<int*>(&kResourceMarker));
        RegisterStringTable(instance, kStrings);
        return instance;
    }();
    return handle;
}

int& TestPagesAlive()
{
    static int alive = 0;
    return alive;
}

TestDialogPage::TestDialogPage() : DialogPage(kDialogClass, TestPageResources()) { ++TestPagesAlive(); }

TestDialogPage::~TestDialogPage() { --TestPagesAlive(); }

HRESULT TestDialogPage::ApplyParameterById(LONG parameterId)
{
    ScopedVariant shown;
    ReadParameterDisplayByID(parameterId, shown.Receive());
    applied.push_back(std::to_string(parameterId) + " " + DescribeValue(shown.Get()));
    return DialogPage::ApplyParameterById(parameterId);
}

HRESULT TestDialogPage::ReadParameterDisplay(LONG row, VARIANT* value)
{
    ++displayReads;
    return DialogPage::ReadParameterDisplay(row, value);
}

HRESULT TestDialogPage::OnFrameworkMessage(BSTR text)
{
    diagnostics.push_back(WideToAnsi({text == nullptr ? u"" : text, SysStringLen(text)}));
    return DialogPage::OnFrameworkMessage(text);
}

TestInformationPage::TestInformationPage() : InformationPage(kInformationClass, TestPageResources())
{
    ++TestPagesAlive();
}

TestInformationPage::~TestInformationPage() { --TestPagesAlive(); }

TestEmbeddedPage::TestEmbeddedPage() : DialogPage(kEmbeddedClass, TestPageResources()) { ++TestPagesAlive(); }

TestEmbeddedPage::~TestEmbeddedPage() { --TestPagesAlive(); }

TestSimulationPage::TestSimulationPage() : DialogPage(kSimulationClass, TestPageResources()) { ++TestPagesAlive(); }

TestSimulationPage::~TestSimulationPage() { --TestPagesAlive(); }

IClassFactory* NewTestDialogPageFactory() { return TestClassFactory<TestDialogPage>::Create(); }

IClassFactory* NewTestInformationPageFactory() { return TestClassFactory<TestInformationPage>::Create(); }

ScopedTestPages::ScopedTestPages()
{
    dialogFactory_.Attach(NewTestDialogPageFactory());
    informationFactory_.Attach(NewTestInformationPageFactory());
    dialog_ = std::make_unique<ScopedTestClass>(CLSID_TestDialogPage, nullptr, dialogFactory_.Get());
    information_ = std::make_unique<ScopedTestClass>(CLSID_TestInformationPage, nullptr, informationFactory_.Get());
    embeddedFactory_.Attach(TestClassFactory<TestEmbeddedPage>::Create());
    controlFactory_.Attach(NewRecordingControlFactory());
    embedded_ = std::make_unique<ScopedTestClass>(CLSID_TestEmbeddedPage, nullptr, embeddedFactory_.Get());
    control_ = std::make_unique<ScopedTestClass>(CLSID_RecordingParameterControl, nullptr, controlFactory_.Get());
    simulationFactory_.Attach(TestClassFactory<TestSimulationPage>::Create());
    simulation_ = std::make_unique<ScopedTestClass>(CLSID_TestSimulationPage, nullptr, simulationFactory_.Get());
    LPOLESTR text = nullptr;
    StringFromCLSID(CLSID_TestDialogPage, &text);
    RegWriteText(HKEY_CLASSES_ROOT, (std::u16string(u"CLSID\\") + text).c_str(), nullptr, kTestDialogPageName);
    CoTaskMemFree(text);
}

ScopedTestPages::~ScopedTestPages() = default;

}  // namespace k7140::test
