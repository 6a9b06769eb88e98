// The page object: its COM identity and interfaces, the DTM's host commands, the dirty flag
// and its page site, the page information, the diagnostics and the embedded controls' events.
#include "pageframework/page_framework.h"
#include "page_fixture.h"
#include "platform/automation/safearray.h"
#include "xml/notification_array.h"

namespace k7140::test {
namespace {

class PageObject : public PageTest {};

struct InterfaceCase {
    const char* name;
    IID iid;
    bool dialog;       // answered by a dialog page
    bool information;  // answered by an information page
};

// Every interface of the COM map, the alias of IPageFramework, and what a page does not
// answer; IUnknown is the page's IPropertyPage.
TEST_F(PageObject, QueryInterfaceByLevel)
{
    const InterfaceCase cases[] = {
        {"IUnknown", IID_IUnknown, true, true},
        {"IPropertyPage", IPropertyPage::kIid, true, true},
        {"ITranslatable", IID_ITranslatable, true, true},
        {"IPageFramework", IID_IPageFramework, true, true},
        {"IPageFramework alias", IID_IPageFrameworkAlias, true, true},
        {"IPageCommands", IID_IPageCommands, true, true},
        {"IXmlHandler", IID_IXmlHandler, true, true},
        {"IParameterControlEvents", IID_IParameterControlEvents, true, true},
        {"IHostedPage", IID_IHostedPage, false, true},
        {"IDispatch", IID_IDispatch, false, false},
        {"IOleObject", IOleObject::kIid, false, false},
    };
    for (const CLSID* clsid : {&CLSID_TestDialogPage, &CLSID_TestInformationPage}) {
        ASSERT_EQ(S_OK, Open(*clsid));
        const bool dialog = clsid == &CLSID_TestDialogPage;
        for (const InterfaceCase& c : cases) {
            ComPtr<IUnknown> found;
            const HRESULT hr = driver->Page()->QueryInterface(c.iid, reinterpret_cast<void**>(found.GetAddressOf()));
            EXPECT_EQ((dialog ? c.dialog : c.information) ? S_OK : E_NOINTERFACE, hr) << c.name;
        }
        ComPtr<IUnknown> identity;
        driver->Page()->QueryInterface(IID_PPV_ARGS(identity.GetAddressOf()));
        EXPECT_EQ(static_cast<IUnknown*>(driver->Page()), identity.Get());
        ComPtr<IUnknown> framework;
        ComPtr<IUnknown> alias;
        driver->Page()->QueryInterface(IID_IPageFramework, reinterpret_cast<void**>(framework.GetAddressOf()));
        driver->Page()->QueryInterface(IID_IPageFrameworkAlias, reinterpret_cast<void**>(alias.GetAddressOf()));
        EXPECT_EQ(framework.Get(), alias.Get());
        Close();
    }
}

// ITranslationSource is the DTM's own, asked for when the page is: none before the attach,
// none from a DTM without one.
TEST_F(PageObject, TranslationSourceIsTheDtmsAtQueryTime)
{
    Prepare(CLSID_TestDialogPage);
    ComPtr<ITranslationSource> source;
    EXPECT_EQ(E_NOINTERFACE, driver->Page()->QueryInterface(IID_PPV_ARGS(source.GetAddressOf())));
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, driver->InitPage(std::u16string(), fake->Unknown(), &ok));
    ASSERT_EQ(S_OK, driver->Page()->QueryInterface(IID_PPV_ARGS(source.GetAddressOf())));
    EXPECT_EQ(static_cast<ITranslationSource*>(fake.Get()), source.Get());
    source.Reset();
    fake->switches.translation = false;
    EXPECT_EQ(E_NOINTERFACE, driver->Page()->QueryInterface(IID_PPV_ARGS(source.GetAddressOf())));
    EXPECT_EQ(nullptr, source.Get());
}

struct CommandCase {
    const char* what;
    ScopedVariant command;
    HRESULT answer;
    VARTYPE type;   // of the result; VT_I2 for the untouched preset
    ULONG count;    // elements of an array result
};

// Host commands: 1 and unknown codes leave the result alone; 16 lists every row's id; 32
// lists the rows read cyclically, and nothing while the page is hidden or has none.
TEST_F(PageObject, HostCommandsShownAndHidden)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    ComPtr<IPageCommands> commands = driver->As<IPageCommands>();
    auto run = [&](CommandCase& c) {
        ScopedVariant result(LONG{77}, VT_I2);
        EXPECT_EQ(c.answer, commands->ExecuteCommand(c.command.Get(), result.AsInput())) << c.what;
        EXPECT_EQ(c.type, result.type()) << c.what;
        if ((result.type() & VT_ARRAY) && result.Get().parray != nullptr) {
            EXPECT_EQ(c.count, result.Get().parray->rgsabound[0].cElements) << c.what;
        }
        return result;
    };
    CommandCase shown[] = {
        {"function call", ScopedVariant(ULONG{1}), S_FALSE, VT_I2, 0},
        {"unknown", ScopedVariant(ULONG{17}), S_FALSE, VT_I2, 0},
        {"as text", ScopedVariant(u"16"), S_OK, VT_ARRAY | VT_UI4, 9},
        {"not a number", ScopedVariant(u"sixteen"), DISP_E_TYPEMISMATCH, VT_I2, 0},
        {"parameter ids", ScopedVariant(ULONG{16}), S_OK, VT_ARRAY | VT_UI4, 9},
        {"cyclic reads", ScopedVariant(ULONG{32}), S_OK, VT_ARRAY | VT_VARIANT, 2},
    };
    for (CommandCase& c : shown)
        run(c);

    CommandCase ids{"parameter ids", ScopedVariant(ULONG{16}), S_OK, VT_ARRAY | VT_UI4, 9};
    ScopedVariant list = run(ids);
    const auto* values = static_cast<const ULONG*>(list.Get().parray->pvData);
    EXPECT_EQ(std::vector<ULONG>({101, 102, 103, 104, 105, 106, 107, 108, 109}), std::vector<ULONG>(values, values + 9));

    CommandCase cyclic{"cyclic reads", ScopedVariant(ULONG{32}), S_OK, VT_ARRAY | VT_VARIANT, 2};
    ScopedVariant reads = run(cyclic);
    LONG index = 1;
    ScopedVariant pair;
    ASSERT_EQ(S_OK, SafeArrayGetElement(reads.Get().parray, &index, pair.Receive()));
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, pair.type());
    ScopedVariant id;
    ScopedVariant period;
    index = 0;
    SafeArrayGetElement(pair.Get().parray, &index, id.Receive());
    index = 1;
    SafeArrayGetElement(pair.Get().parray, &index, period.Receive());
    EXPECT_EQ(VT_UI4, id.type());
    EXPECT_EQ(103u, id.Get().ulVal);
    EXPECT_EQ(VT_UI4, period.type());
    EXPECT_EQ(2000u, period.Get().ulVal);

    ASSERT_EQ(S_OK, driver->Show(false));
    CommandCase hidden{"cyclic reads hidden", ScopedVariant(ULONG{32}), S_OK, VT_ARRAY | VT_VARIANT, 0};
    run(hidden);
    Close();

    ASSERT_EQ(S_OK, Open(CLSID_TestInformationPage));
    commands = driver->As<IPageCommands>();
    CommandCase none{"no cyclic rows", ScopedVariant(ULONG{32}), S_OK, VT_ARRAY | VT_VARIANT, 0};
    run(none);
}

// The dirty flag reaches the page site only when it changes: 3 when set, 0 when cleared.
TEST_F(PageObject, DirtyFlagToldToTheSiteOnChange)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    auto& page = Dialog();
    page.SetDirty(TRUE);
    page.SetDirty(TRUE);
    EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());
    page.SetDirty(FALSE);
    page.SetDirty(FALSE);
    EXPECT_EQ(std::vector<std::string>({"OnStatusChange 3", "OnStatusChange 0"}), driver->SiteCalls());
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());
    driver->Page()->SetPageSite(nullptr);
    page.SetDirty(TRUE);
    EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());
}

// The page information: the strings of the class and the template's size in pixels.
TEST_F(PageObject, PageInformationFromStringsAndTemplate)
{
    Prepare(CLSID_TestDialogPage);
    EXPECT_EQ(u"Test\\Dialog Page", driver->Title());
    EXPECT_EQ(u"PAGE_TEST_DIALOG Help", driver->HelpFile());
    EXPECT_EQ(414, driver->Size().cx);  // 276 dialog units
    EXPECT_EQ(294, driver->Size().cy);  // 181 dialog units
    EXPECT_STREQ("Loaded label", Dialog().Map()[6].label);
}

// Diagnostics are cut to their buffers and handed to the sink as they are: a host message's
// text is never a format. The sink drops them.
TEST_F(PageObject, DiagnosticsAreCutAndNeverAFormat)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    auto& page = Dialog();
    page.diagnostics.clear();
    page.DiagnosticText(std::string(5000, 'x'), kXmlDiagnosticChars);
    page.Diagnostic("%s", std::string(600, 'y').c_str());
    ScopedVariant code(ULONG{5});
    ScopedVariant data;
    ScopedBstr text(u"%s%n%08X");
    EXPECT_EQ(S_OK, driver->As<IPageFramework>()->HostMessage(code.Get(), text.Get(), data.Get()));
    ASSERT_EQ(3u, page.diagnostics.size());
    EXPECT_EQ(4095u, page.diagnostics[0].size());
    EXPECT_EQ(511u, page.diagnostics[1].size());
    EXPECT_EQ("%s%n%08X", page.diagnostics[2]);
    ScopedBstr any(u"text");
    EXPECT_EQ(E_NOTIMPL, driver->As<IPageFramework>()->OnFrameworkMessage(any.Get()));
}

struct EventCase {
    const char* what;
    LONG controlId;
    LONG event;
    ScopedVariant data;
    HRESULT answer;
};

ScopedVariant Committed(const VARIANT& id, const VARIANT& value)
{
    ScopedVariant data;
    MakeNotificationArray(id, value, data.Receive());
    return data;
}

// The embedded controls' events: what each event and data answer; an edit that differs from
// the DTM's value makes the page dirty; a committed value is shown by every control of the id.
TEST_F(PageObject, EmbeddedControlEvents)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestEmbeddedPage));
    ComPtr<IParameterControlEvents> events = driver->As<IParameterControlEvents>();
    ScopedVariant id301(ULONG{301});
    ScopedVariant signedId(LONG{301});
    ScopedVariant value(LONG{999});
    SAFEARRAY* nothing = nullptr;
    ScopedVariant nullArray;
    nullArray.AsInput()->vt = VT_ARRAY | VT_VARIANT;
    nullArray.AsInput()->parray = nothing;
    EventCase cases[] = {
        {"selected", 3001, 2, ScopedVariant(ULONG{301}), S_OK},
        {"selected, signed id", 3001, 2, ScopedVariant(LONG{301}), E_UNEXPECTED},
        {"edited, other control", 3002, 3, ScopedVariant(ULONG{301}), E_FAIL},
        {"edited, signed id", 3001, 3, ScopedVariant(LONG{301}), E_UNEXPECTED},
        {"committed, not an array", 3001, 4, ScopedVariant(ULONG{301}), E_UNEXPECTED},
        {"committed, no array", 3001, 4, ScopedVariant(nullArray.Get()), E_POINTER},
        {"committed, signed id", 3001, 4, Committed(signedId.Get(), value.Get()), E_UNEXPECTED},
        {"committed, unknown id", 3001, 4, Committed(ScopedVariant(ULONG{9}).Get(), value.Get()), E_FAIL},
        {"another event", 3001, 7, ScopedVariant(), S_OK},
    };
    for (EventCase& c : cases)
        EXPECT_EQ(c.answer, events->OnControlEvent(c.controlId, c.event, c.data.Get())) << c.what;
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());

    // The user's edit (the control answers it by GetValue) differs from the DTM's value.
    RecordingLog().values[301].Set(LONG{999});
    RecordingLog().calls.clear();
    EXPECT_EQ(S_OK, events->OnControlEvent(3001, 3, id301.Get()));
    EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());
    EXPECT_EQ(kRowModified, RowFlags(0) & kRowModified);
    EXPECT_EQ(S_OK, events->OnControlEvent(3001, 4, Committed(id301.Get(), value.Get()).Get()));
    EXPECT_EQ(1, std::count(RecordingLog().calls.begin(), RecordingLog().calls.end(), "c1 SetValue 301 vt3 999"));
    // The events reach the page through the owner the controls were given.
    ASSERT_FALSE(RecordingLog().owners.empty());
    EXPECT_EQ(E_FAIL, RecordingLog().owners[0]->OnControlEvent(3001, 3, ScopedVariant(ULONG{8}).Get()));
}

// An invalid row held by an embedded control refuses the page whether or not the control takes
// the focus; an invalid row that is unavailable does not.
TEST_F(PageObject, ValidateAllRefusesAnInvalidRowOfAnEmbeddedControl)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestEmbeddedPage));
    auto& page = PageTest::PageObject<TestEmbeddedPage>();
    for (const bool takesFocus : {true, false}) {
        RecordingLog().takesFocus = takesFocus;
        RecordingLog().calls.clear();
        page.Map()[1].UpdateState(0x05);
        EXPECT_EQ(E_FAIL, page.ValidateAll()) << takesFocus;
        EXPECT_EQ(1, std::count(RecordingLog().calls.begin(), RecordingLog().calls.end(), "c1 FocusParameter 1 vt19 302"));
    }
    page.Map()[1].UpdateState(0x0D);
    EXPECT_EQ(S_OK, page.ValidateAll());
    page.Map()[3].UpdateState(0x05);
    EXPECT_EQ(E_FAIL, driver->Apply());  // an invalid edit field takes the focus
    EXPECT_EQ(Item(kEmbeddedPageEdit), GetFocus());
    page.Map()[3].UpdateState(0x01);
    page.Map()[1].UpdateState(0x01);
    EXPECT_EQ(S_OK, driver->Apply());
}

}  // namespace
}  // namespace k7140::test
