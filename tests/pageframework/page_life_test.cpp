// A page's life with the DTM, against the FakeDtm: registration and what the DTM tells the page
// during it, the function call, the attach with the binding and refresh of every row, the
// DTM's state and notifications, and the close.
#include <algorithm>

#include "lib/frame_container.h"
#include "pageframework/page_framework.h"
#include "page_fixture.h"
#include "platform/automation/scoped_safearray.h"
#include "xml/notification_array.h"

namespace k7140::test {
namespace {

const std::u16string kSchemaFolder = [] {
    const std::string dir = K7140_SCHEMA_DIR;
    return std::u16string(dir.begin(), dir.end());
}();

std::u16string FunctionCall(std::u16string_view body)
{
    return u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" "
           u"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\" xmlns:appId=\"x-schema:FDTApplicationIdSchema.xml\" "
           u"xmlns:ops=\"x-schema:FDTOperationPhaseSchema.xml\">" +
           std::u16string(body) + u"</FDT>";
}

class PageLife : public PageTest {
protected:
    void GiveFrameContainer()
    {
        frame::FrameSettings settings;
        settings.schemaPath = kSchemaFolder;
        ComPtr<IUnknown> container;
        ASSERT_EQ(S_OK, ComObject<frame::FrameContainer>::CreateInstance(
                            IID_PPV_ARGS(container.GetAddressOf()), std::make_shared<frame::CallLog>(), settings));
        fake->frameContainer = container;
    }

    std::string Guid() const
    {
        BSTR guid = PageObject<ParameterPage>().InstanceGuid();
        return WideToAnsi({guid, SysStringLen(guid)});
    }

    size_t IndexOf(const std::string& prefix) const
    {
        const auto found = std::find_if(fake->calls.begin(), fake->calls.end(),
                                        [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
        return static_cast<size_t>(found - fake->calls.begin());
    }

    HRESULT Notify(ULONG code, const VARIANT& data)
    {
        ScopedVariant number(code);
        return driver->As<IPageFramework>()->HostNotify(number.Get(), data);
    }

    static ScopedVariant NotificationFor(const VARIANT& id)
    {
        ScopedVariant data;
        ScopedVariant value;
        MakeNotificationArray(id, value.Get(), data.Receive());
        return data;
    }
};

// The DTM connects the page to the frame and tells it its state and language while it
// registers, before the page attaches; the GUID is the page's own, 36 characters.
TEST_F(PageLife, RegistrationBringsFrameStateAndLanguageBeforeTheAttach)
{
    GiveFrameContainer();
    fake->language = 1031;
    fake->state = 12;
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    auto& page = Dialog();
    EXPECT_EQ(36u, Guid().size());
    EXPECT_TRUE(fake->Has("RegisterUserInterface " + Guid() + " 1"));
    EXPECT_LT(IndexOf("RegisterUserInterface"), IndexOf("GetParameterValue"));
    EXPECT_EQ(kSchemaFolder, std::u16string(page.SchemaFolder()));
    EXPECT_NE(nullptr, page.SchemaCache());
    EXPECT_EQ(12, page.DtmStateValue());
    EXPECT_TRUE(page.Online());
    EXPECT_EQ(1031, page.Language());
    // Each page registers under a GUID of its own.
    frame::PageDriver second;
    ASSERT_EQ(S_OK, second.Open(CLSID_TestDialogPage, Parent(), fake->Unknown()));
    ASSERT_EQ(2u, fake->registered.size());
    EXPECT_NE(fake->registered[0].id, fake->registered[1].id);
}

struct CallCase {
    const char* what;
    std::u16string call;
    bool container;
    HRESULT answer;
};

// The function call: none is not loaded; one that loads and validates passes (its operation
// phase read); a malformed one or one without a schema cache fails the InitPage, but the page
// stays registered.
TEST_F(PageLife, FunctionCallIsCheckedAfterTheRegistration)
{
    const CallCase cases[] = {
        {"no call", u"", false, S_OK},
        {"valid call", FunctionCall(u"<FDTFunctionCall ops:operationPhase=\"engineering\">"
                                    u"<appId:ApplicationId applicationId=\"fdtOfflineParameterize\"/></FDTFunctionCall>"),
         true, S_OK},
        {"malformed call", u"<FDT><FDTFunctionCall", true, S_FALSE},
        {"not the schema's", FunctionCall(u"<Other/>"), true, S_FALSE},
        {"no schema cache", FunctionCall(u"<FDTFunctionCall func:functionId=\"7\"/>"), false, S_FALSE},
    };
    for (const CallCase& c : cases) {
        fake = FakeDtm::Create();
        AddParameters();
        if (c.container)
            GiveFrameContainer();
        Prepare(CLSID_TestDialogPage);
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(c.answer, driver->InitPage(c.call, fake->Unknown(), &ok)) << c.what;
        EXPECT_EQ(c.answer == S_OK ? VARIANT_TRUE : VARIANT_FALSE, ok) << c.what;
        EXPECT_EQ(1u, fake->registered.size()) << c.what;
        EXPECT_EQ(c.answer == S_OK, fake->Count("GetParameterValue") > 0) << c.what;
        Close();
    }
}

// Without IUserInterfaceRegistry the page registers by request, and unregisters the same way
// (its GUID with no object); a DTM with neither cannot take the page.
TEST_F(PageLife, ClosePageUnregistersOnBothPaths)
{
    for (const bool registry : {true, false}) {
        fake = FakeDtm::Create();
        AddParameters();
        fake->switches.registry = registry;
        ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage)) << registry;
        ASSERT_EQ(1u, fake->registered.size());
        const std::string guid = Guid();
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(S_OK, driver->ClosePage(&ok));
        EXPECT_EQ(VARIANT_TRUE, ok);
        EXPECT_TRUE(fake->registered.empty()) << registry;
        EXPECT_EQ(!registry, fake->Has("RegisterUserInterfaceRequest " + guid + " none")) << registry;
        EXPECT_EQ(nullptr, PageObject<ParameterPage>().Dtm());
        Close();
    }
    fake = FakeDtm::Create();
    fake->switches.registry = false;
    fake->switches.services = false;
    Prepare(CLSID_TestDialogPage);
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, driver->InitPage(std::u16string(), fake->Unknown(), &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_EQ(E_POINTER, driver->InitPage(std::u16string(), fake->Unknown(), nullptr));
    EXPECT_EQ(S_FALSE, driver->InitPage(std::u16string(), nullptr, &ok));
}

// The page's host closes it while the DTM registers it (the registration sends to the DTM's
// worker, and the frame's loop runs meanwhile): the page's start has failed, it is neither
// registered nor attached afterwards, and it reads nothing from the DTM.
TEST_F(PageLife, APageClosedWhileItRegistersIsNotAttached)
{
    Prepare(CLSID_TestDialogPage);
    fake->duringRegistration = [&] {
        VARIANT_BOOL closed = VARIANT_FALSE;
        EXPECT_EQ(S_OK, driver->ClosePage(&closed));
    };
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, driver->InitPage(std::u16string(), fake->Unknown(), &ok));
    fake->duringRegistration = nullptr;
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_TRUE(fake->registered.empty());
    EXPECT_EQ(nullptr, PageObject<ParameterPage>().Dtm());
    EXPECT_EQ(0u, fake->Count("GetParameterValue"));
}

// A row whose parameter the DTM does not know is shown invalid and unavailable, never
// modified; the attach still succeeds.
TEST_F(PageLife, UnknownParameterLeavesItsRowInvalidAndUnavailable)
{
    ComPtr<ComObject<FakeDtm>> lacking = FakeDtm::Create();
    for (LONG id : {kNumberId, kChoiceId, kEnabledId, kBitsId, kBytesId, kTextId, LONG{110}})
        lacking->Add(id, fake->Parameter(id).type, fake->Parameter(id).value.Get());
    fake = lacking;
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    EXPECT_EQ(0x0D, RowFlags(2) & 0x0F);
    EXPECT_EQ(0, RowFlags(0) & (kRowInvalid | kRowUnavailable));
    EXPECT_FALSE(IsWindowVisible(Item(kCountEdit)));
    EXPECT_EQ(S_OK, driver->Apply());  // the row does not block Apply
}

// A second attach (and a second InitPage) lets the first DTM go.
TEST_F(PageLife, SecondAttachReleasesTheFirstDtm)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    ComPtr<ComObject<FakeDtm>> second = FakeDtm::Create();
    for (LONG id : {kNumberId, kChoiceId, kCountId, kEnabledId, kBitsId, kBytesId, kTextId, LONG{110}})
        second->Add(id, fake->Parameter(id).type, fake->Parameter(id).value.Get());
    auto references = [](ComObject<FakeDtm>* object) {
        object->AddRef();
        return object->Release();
    };
    const ULONG before = references(fake.Get());
    VARIANT_BOOL attached = VARIANT_FALSE;
    ASSERT_EQ(S_OK, driver->As<IPageFramework>()->AttachDtm(second->Unknown(), &attached));
    EXPECT_EQ(before - 1, references(fake.Get()));
    EXPECT_EQ(VARIANT_TRUE, attached);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, driver->InitPage(std::u16string(), second->Unknown(), &ok));
    EXPECT_EQ(before - 2, references(fake.Get()));  // the kept IUnknown went too
    driver->ClosePage(&ok);
}

// The embedded controls are bound row by row in map order (a control of several rows once
// per row); the first failure or refusal ends the binding, not the attach.
TEST_F(PageLife, EmbeddedControlsAreBoundInMapOrderUntilOneFails)
{
    struct Case {
        std::string failing;
        std::string declining;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", "",
         {"c1 SetDtm", "c1 SetOwner 3001", "c1 AddParameter 301 Alpha %s", "c1 SetDtm", "c1 SetOwner 3001",
          "c1 AddParameter 302 Beta %g", "c2 SetDtm", "c2 SetOwner 3002", "c2 AddParameter 303 Gamma %u"}},
        {"c1 SetOwner", "", {"c1 SetDtm", "c1 SetOwner 3001"}},
        {"", "c2 SetDtm",
         {"c1 SetDtm", "c1 SetOwner 3001", "c1 AddParameter 301 Alpha %s", "c1 SetDtm", "c1 SetOwner 3001",
          "c1 AddParameter 302 Beta %g", "c2 SetDtm"}},
    };
    for (const Case& c : cases) {
        RecordingLog() = RecordingControlLog();
        RecordingLog().failing = c.failing;
        RecordingLog().declining = c.declining;
        ASSERT_EQ(S_OK, Open(CLSID_TestEmbeddedPage)) << c.failing << c.declining;
        std::vector<std::string> binding;
        for (const std::string& call : RecordingLog().calls) {
            if (call.find("SetDtm") != std::string::npos || call.find("SetOwner") != std::string::npos ||
                call.find("AddParameter") != std::string::npos)
                binding.push_back(call);
        }
        EXPECT_EQ(c.expected, binding) << c.failing << c.declining;
        Close();
    }
}

struct EditingStep {
    const char* what;
    LONG state;       // -1: no state change
    int editable;     // -1: no 9994; else its VT_BOOL
    bool expected;    // the Number field writable afterwards
};

// A dialog page edits only in state 12 and while the DTM's last 9994 said so; the attach
// applies the rule once more. The editable bit is parked, not lost.
TEST_F(PageLife, DialogPageEditsOnlyOnlineAndWhenMarkedEditable)
{
    fake->state = 9;
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    const EditingStep steps[] = {
        {"offline after attach", -1, -1, false},
        {"online", 12, -1, true},
        {"not editable", -1, 0, false},
        {"offline, then editable", 9, 1, false},
        {"online again", 12, -1, true},
        {"not editable online", -1, 0, false},
        {"editable online", -1, 1, true},
    };
    auto& page = Dialog();
    for (const EditingStep& step : steps) {
        if (step.state >= 0)
            page.SetDtmState(step.state);
        if (step.editable >= 0) {
            ScopedVariant flag(step.editable != 0);
            EXPECT_EQ(S_OK, Notify(kNotifyEditable, flag.Get())) << step.what;
        }
        const bool readOnly = (GetWindowLongW(Item(kNumberEdit), GWL_STYLE) & ES_READONLY) != 0;
        EXPECT_EQ(step.expected, !readOnly) << step.what;
        EXPECT_EQ(step.expected ? kRowEditable : kRowEditableParked, RowFlags(0) & (kRowEditable | kRowEditableParked))
            << step.what;
        EXPECT_EQ(0, RowFlags(6) & (kRowEditable | kRowEditableParked)) << "display-only row";
    }
    // A dialog page takes any data by its low 16 bits; 0x10000 counts as false.
    ScopedVariant wide(LONG{0x10000});
    EXPECT_EQ(S_OK, Notify(kNotifyEditable, wide.Get()));
    EXPECT_EQ(kRowEditableParked, RowFlags(0) & (kRowEditable | kRowEditableParked));
    ScopedVariant low(LONG{0x10001});
    EXPECT_EQ(S_OK, Notify(kNotifyEditable, low.Get()));
    EXPECT_EQ(kRowEditable, RowFlags(0) & (kRowEditable | kRowEditableParked));
}

// The notification dispatcher, through HostNotify: what each code and data answer.
TEST_F(PageLife, NotificationDispatcherAnswers)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestInformationPage));
    auto& page = PageObject<TestInformationPage>();
    ScopedVariant number201(ULONG{201});
    ScopedVariant minusOne(LONG{-1});
    ScopedVariant notShown(ULONG{999});
    ScopedSafeArray single(SafeArrayCreateVector(VT_VARIANT, 0, 1));
    ScopedVariant shortArray(single.Release());
    struct Case {
        const char* what;
        ULONG code;
        ScopedVariant data;
        HRESULT answer;
        size_t valueReads;  // GetParameterValue calls it causes
    };
    Case cases[] = {
        {"language as text", kNotifyLanguage, ScopedVariant(u"1031"), S_OK, 0},
        {"language not a number", kNotifyLanguage, ScopedVariant(u"x"), DISP_E_TYPEMISMATCH, 0},
        {"refresh", kNotifyRefreshParameter, NotificationFor(number201.Get()), S_OK, 1},
        {"refresh of -1", kNotifyRefreshParameter, NotificationFor(minusOne.Get()), S_OK, 0},
        {"refresh of another page's", kNotifyRefreshParameter, NotificationFor(notShown.Get()), S_OK, 0},
        {"refresh without an array", kNotifyRefreshParameter, ScopedVariant(ULONG{201}), E_UNEXPECTED, 0},
        {"refresh of one element", kNotifyRefreshParameter, ScopedVariant(shortArray.Get()), DISP_E_BADINDEX, 0},
        {"state flags", kNotifyStateFlags, NotificationFor(number201.Get()), S_OK, 0},
        {"state flags without an array", kNotifyStateFlags, ScopedVariant(LONG{3}), E_UNEXPECTED, 0},
        {"attributes", kNotifyAttributesChanged, NotificationFor(number201.Get()), S_OK, 1},
        {"attributes of another page's", kNotifyAttributesChanged, NotificationFor(notShown.Get()), S_OK, 0},
        {"schema folder not a text", kNotifySchemaFolder, ScopedVariant(LONG{1}), E_INVALIDARG, 0},
        {"schema folder", kNotifySchemaFolder, ScopedVariant(kSchemaFolder), S_OK, 0},
        {"editable", kNotifyEditable, ScopedVariant(true), S_FALSE, 0},
        {"editable not a boolean", kNotifyEditable, ScopedVariant(LONG{1}), E_INVALIDARG, 0},
        {"user role", kNotifyUserRole, ScopedVariant(LONG{8}), S_FALSE, 0},
        {"documents folder", kNotifyDocumentsFolder, ScopedVariant(u"C:\\"), S_FALSE, 0},
        {"optional pages", 10240, ScopedVariant(ULONG{4}), S_FALSE, 0},
        {"optional sensor pages", 10241, ScopedVariant(ULONG{16}), S_FALSE, 0},
        {"unknown", 4242, ScopedVariant(), S_FALSE, 0},
    };
    for (Case& c : cases) {
        fake->Clear();
        EXPECT_EQ(c.answer, Notify(c.code, c.data.Get())) << c.what;
        EXPECT_EQ(c.valueReads, fake->Count("GetParameterValue")) << c.what;
    }
    EXPECT_EQ(1031, page.Language());
    EXPECT_NE(nullptr, page.SchemaCache());
    // The code may come as text; one that is no number is refused.
    ScopedVariant code(u"9984");
    ScopedVariant language(LONG{1036});
    EXPECT_EQ(S_OK, driver->As<IPageFramework>()->HostNotify(code.Get(), language.Get()));
    EXPECT_EQ(1036, page.Language());
    ScopedVariant badCode(u"notify");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, driver->As<IPageFramework>()->HostNotify(badCode.Get(), language.Get()));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, driver->As<IPageFramework>()->HostMessage(badCode.Get(), nullptr, language.Get()));
}

// While editing is off, a parameter the DTM marks writable keeps its editable bit parked,
// from 9995 and from a refresh alike; enabling editing restores it.
TEST_F(PageLife, StateFlagsWhileEditingIsOffAreParked)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestInformationPage));
    auto& page = PageObject<TestInformationPage>();
    page.EnableEditing(FALSE);
    ScopedVariant id(ULONG{202});
    fake->Parameter(202).flags = 0x31;
    EXPECT_EQ(S_OK, Notify(kNotifyStateFlags, NotificationFor(id.Get()).Get()));
    EXPECT_EQ(kRowEditableParked, RowFlags(1) & (kRowEditable | kRowEditableParked));
    EXPECT_EQ(S_OK, Notify(kNotifyRefreshParameter, NotificationFor(id.Get()).Get()));
    EXPECT_EQ(kRowEditableParked, RowFlags(1) & (kRowEditable | kRowEditableParked));
    page.EnableEditing(TRUE);
    EXPECT_EQ(kRowEditable, RowFlags(1) & (kRowEditable | kRowEditableParked));
}

// A page told while it registers that it may not edit (the DTM asks for the lock it does not
// hold yet) binds its rows at the attach with their editable bit parked, so that its grid takes
// no input; the 9994 of the grant makes them editable.
TEST_F(PageLife, RowsBoundWhileEditingIsOffAreParked)
{
    fake->duringRegistration = [&] {
        ComPtr<IPageFramework> framework;
        ASSERT_EQ(S_OK, fake->registered.back().userInterface.As(&framework));
        ScopedVariant code(kNotifyEditable), no(false);
        EXPECT_EQ(S_FALSE, framework->HostNotify(code.Get(), no.Get()));
    };
    ASSERT_EQ(S_OK, Open(CLSID_TestInformationPage));
    for (LONG row : {0, 1, 2})
        EXPECT_EQ(kRowEditableParked, RowFlags(row) & (kRowEditable | kRowEditableParked)) << row;
    ScopedVariant yes(true);
    EXPECT_EQ(S_FALSE, Notify(kNotifyEditable, yes.Get()));
    for (LONG row : {0, 1, 2})
        EXPECT_EQ(kRowEditable, RowFlags(row) & (kRowEditable | kRowEditableParked)) << row;
}

// An information page stores what the user committed in its grid and marks it as differing
// from the device, even when the DTM refused to store it; the failed store keeps the page
// dirty and fails Apply.
TEST_F(PageLife, InformationPageApplyKeepsTheMarkAfterAFailedStore)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestInformationPage));
    fake->setValueAnswers[201] = E_FAIL;
    ClickAt(HostedWindow(kInformationGridId), POINT{20, 5});
    TypeText("NEW");
    PressKey(VK_RETURN);
    EXPECT_EQ(kRowModified, RowFlags(0) & kRowModified);
    EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());
    EXPECT_EQ(E_FAIL, driver->Apply());
    EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());
    EXPECT_TRUE(fake->Has("SetParameterAttribute 201 16384 vt19 51"));  // 0x31 | 0x02
    EXPECT_EQ(0x02, fake->Parameter(201).flags & 0x02);

    fake->setValueAnswers.clear();
    EXPECT_EQ(S_OK, driver->Apply());
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());
    EXPECT_EQ("NEW", DescribeValue(fake->Parameter(201).value.Get()).substr(4));
    EXPECT_EQ(0x02, fake->Parameter(201).flags & 0x02);  // still to be downloaded
}

// FitToParent: the page's client area takes its parent's window size, the grid two pixels
// less at the origin.
TEST_F(PageLife, FitToParentSizesPageAndGrid)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestInformationPage));
    RECT parent{};
    GetWindowRect(Parent(), &parent);
    ASSERT_EQ(400, parent.right - parent.left);
    ASSERT_EQ(300, parent.bottom - parent.top);
    EXPECT_EQ(S_OK, driver->As<IHostedPage>()->FitToParent());
    RECT client{};
    GetClientRect(driver->Window(), &client);
    EXPECT_EQ(400, client.right);
    EXPECT_EQ(300, client.bottom);
    RECT grid{};
    GetWindowRect(Item(kInformationGridId), &grid);
    POINT origin{0, 0};
    ClientToScreen(driver->Window(), &origin);
    EXPECT_EQ(origin.x, grid.left);
    EXPECT_EQ(origin.y, grid.top);
    EXPECT_EQ(398, grid.right - grid.left);
    EXPECT_EQ(298, grid.bottom - grid.top);
}

// The page destroys its window when it is released without Deactivate (the views never call
// it), and is freed either way.
TEST_F(PageLife, ReleaseWithOrWithoutDeactivateFreesWindowAndPage)
{
    for (const bool deactivate : {true, false}) {
        ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
        HWND window = driver->Window();
        ASSERT_TRUE(IsWindow(window));
        VARIANT_BOOL ok = VARIANT_FALSE;
        driver->ClosePage(&ok);
        if (deactivate)
            driver->Deactivate();
        driver->Release();
        EXPECT_FALSE(IsWindow(window)) << deactivate;
        EXPECT_EQ(0, TestPagesAlive()) << deactivate;
    }
}

}  // namespace
}  // namespace k7140::test

namespace k7140::test {
namespace {

// The IconView's framework part binds with ViewInitControls, which answers the binding's
// result (a refusal is S_OK); its attach refreshes every row as a page's does.
TEST_F(PageLife, ViewAttachBindsAndAnswersTheBinding)
{
    Prepare(CLSID_TestEmbeddedPage);
    auto& page = PageObject<TestEmbeddedPage>();
    VARIANT_BOOL attached = VARIANT_FALSE;
    EXPECT_EQ(E_POINTER, page.ViewAttachDtm(fake->Unknown(), nullptr));
    EXPECT_EQ(E_POINTER, page.ViewAttachDtm(nullptr, &attached));
    ASSERT_EQ(S_OK, page.ViewAttachDtm(fake->Unknown(), &attached));
    EXPECT_EQ(VARIANT_TRUE, attached);
    EXPECT_EQ(1, std::count(RecordingLog().calls.begin(), RecordingLog().calls.end(), "c2 AddParameter 303 Gamma %u"));
    EXPECT_EQ("304", TextOf(Item(kEmbeddedPageEdit)));
    RecordingLog().failing = "c1 SetDtm";
    EXPECT_EQ(E_FAIL, page.ViewInitControls());
    RecordingLog().failing.clear();
    RecordingLog().declining = "c2 SetOwner";
    EXPECT_EQ(S_OK, page.ViewInitControls());
}

}  // namespace
}  // namespace k7140::test

namespace k7140::test {
namespace {

// SetFrame answers S_FALSE whatever becomes of the schemas; a schema the folder lacks is a
// diagnostic of its own, and the next is tried.
TEST_F(PageLife, SetFrameReportsSchemasItCannotAdd)
{
    frame::FrameSettings settings;
    settings.schemaPath = u"/no/such/folder";
    ComPtr<IUnknown> container;
    ASSERT_EQ(S_OK, ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()),
                                                                     std::make_shared<frame::CallLog>(), settings));
    Prepare(CLSID_TestDialogPage);
    auto& page = Dialog();
    page.diagnostics.clear();
    ComPtr<IPageCommands> commands = driver->As<IPageCommands>();
    EXPECT_EQ(S_FALSE, commands->SetFrame(container.Get()));
    EXPECT_EQ(u"/no/such/folder", std::u16string(page.SchemaFolder()));
    ASSERT_EQ(5u, page.diagnostics.size());
    EXPECT_EQ(0u, page.diagnostics[0].rfind(
                      "::InitializeSchemaCache\nProblems while loading schema \"FDTDataTypesSchema.xml\".", 0));
    EXPECT_NE(std::string::npos, page.diagnostics[4].find("FDTOperationPhaseSchema.xml"));
    EXPECT_EQ(S_FALSE, commands->SetFrame(fake->Unknown()));  // no IFdtContainer
    EXPECT_EQ(nullptr, page.FrameContainer());
}

}  // namespace
}  // namespace k7140::test

namespace k7140::test {
namespace {

// A parameter's value as a 32-bit integer, for the views; -1 for whatever cannot be read so.
TEST_F(PageLife, ParameterAsAnInteger)
{
    ComPtr<IParameterAccess> access;
    ASSERT_EQ(S_OK, fake->Unknown()->QueryInterface(IID_PPV_ARGS(access.GetAddressOf())));
    EXPECT_EQ(7, GetParameterInt(access.Get(), kCountId));
    EXPECT_EQ(1, GetParameterInt(access.Get(), kChoiceId));
    EXPECT_EQ(-1, GetParameterInt(access.Get(), kTextId));  // "read only" is no number
    EXPECT_EQ(-1, GetParameterInt(access.Get(), 4242));
    EXPECT_EQ(-1, GetParameterInt(nullptr, kCountId));
}

}  // namespace
}  // namespace k7140::test
