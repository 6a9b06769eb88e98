// The function list: which entries a frame is offered, in which texts, how each kind of
// entry is written, and the switching of a function on and off.
#include <gtest/gtest.h>

#include <string>

#include "dtm/function_table.h"
#include "dtm/ui_test_dtm.h"
#include "lib/document_checker.h"
#include "lib/functions_demo.h"
#include "platform/automation/code_page.h"
#include "platform/com/com_init.h"
#include "resources/class_table.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

// Each test runs on its own COM apartment. SetUp asserts S_OK, so an apartment already open on the
// thread (S_FALSE) fails the test instead of unbalancing the CoUninitialize in TearDown.
class FunctionList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // Builds the operation-phase request that GetFunctions reads. The phase is pasted in without
    // escaping, so callers pass only plain names. For example, u"runtime" gives <FDT xmlns=...
    // operationPhase="runtime"/>.
    static std::u16string Request(const char16_t* phase)
    {
        return std::u16string(u"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"") + phase +
               u"\"/>";
    }
    // Copies the returned text into *list whatever the HRESULT is, and hands the HRESULT back.
    // This lets a test check both the answer and the document it came with.
    static HRESULT GetFunctions(UiDtm& d, const std::u16string& request, std::u16string* list)
    {
        ScopedBstr functions;
        const HRESULT hr = d.dtm->GetFunctions(ScopedBstr(request), functions.Receive());
        *list = std::u16string(functions.View());
        return hr;
    }
    // Reduces a list document to its function ids in document order, so comparisons check the
    // order as well as which entries are present.
    static std::vector<LONG> Ids(const std::u16string& list)
    {
        std::vector<LONG> ids;
        for (const frame::ListedFunction& function : frame::ReadFunctionList(list))
            ids.push_back(function.id);
        return ids;
    }
};

// Four roles times four phases gives sixteen fresh DTMs. Each, including the notSupported phase,
// must list 150, 149 and 1 in that order and pass the schema check.
TEST_F(FunctionList, EveryRoleAndPhaseListsTheThreeFunctionsValidAtTheFrame)
{
    frame::DocumentChecker checker(K7140_SCHEMA_DIR);
    for (const LONG role : {1, 2, 4, 8}) {
        for (const char16_t* phase : {u"notSupported", u"engineering", u"commissioning", u"runtime"}) {
            // Only the role is traced, so a failing phase is told apart by its position in the
            // inner loop.
            SCOPED_TRACE("role " + std::to_string(role));
            UiDtm d;
            ASSERT_TRUE(d.Configure());
            d.self->M().userLevel = role;
            std::u16string list;
            ASSERT_EQ(GetFunctions(d, Request(phase), &list), S_OK);
            EXPECT_EQ(Ids(list), (std::vector<LONG>{150, 149, 1}));
            EXPECT_EQ(checker.Check(list).ErrorText(), "");
        }
    }
}

TEST_F(FunctionList, AnUnknownOrMissingPhaseKeepsThePreviousOne)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    std::u16string list;
    // A known phase is stored: commissioning becomes operationPhase 2. The requests below must
    // leave that value alone.
    ASSERT_EQ(GetFunctions(d, Request(u"commissioning"), &list), S_OK);
    EXPECT_EQ(d.self->M().operationPhase, 2);
    // Documents that name no schema load unvalidated: an unknown name and none at all.
    for (const char16_t* request : {u"<FDT operationPhase=\"Runtime\"/>", u"<FDT/>"}) {
        // "Runtime" with a capital R is not a known name, and the bare <FDT/> names none. Both
        // leave the phase at 2 and still return all three entries.
        ASSERT_EQ(GetFunctions(d, request, &list), S_OK);
        EXPECT_EQ(d.self->M().operationPhase, 2);
        EXPECT_EQ(Ids(list), (std::vector<LONG>{150, 149, 1}));
    }
    // A request that does not load gives nothing.
    ScopedBstr untouched;
    // The unclosed "<FDT" does not load, so the call answers S_FALSE and never writes the out
    // BSTR, which stays null.
    EXPECT_EQ(d.dtm->GetFunctions(ScopedBstr(u"<FDT"), untouched.Receive()), S_FALSE);
    EXPECT_EQ(untouched.Get(), nullptr);
}

TEST_F(FunctionList, APhaseAnEntryIsNotForHidesItAndNoEntryLeavesABlank)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    // Table() rows follow list order: row 0 is 150, row 1 is 149 and row 2 is 1. This matches the
    // Ids order {150, 149, 1} that the other tests expect.
    d.self->Table()[1].operationPhaseMask = 0x1;  // 149: engineering only
    d.self->Table()[2].requiredUserRole = 4;     // 1: maintenance and above
    // User level 2 is below entry 1's required role of 4, and 149 is not for runtime. So only 150
    // is left, giving {150}.
    d.self->M().userLevel = 2;
    std::u16string list;
    ASSERT_EQ(GetFunctions(d, Request(u"runtime"), &list), S_OK);
    EXPECT_EQ(Ids(list), (std::vector<LONG>{150}));
    // Hiding 150 as well empties the list. The writer then leaves only the tabs and spaces before
    // </Functions>, which the find matches exactly, and the checker confirms that an empty list is
    // still valid.
    d.self->Table()[0].hidden = 1;
    ASSERT_EQ(GetFunctions(d, Request(u"runtime"), &list), S_OK);
    EXPECT_NE(list.find(u"\t\t  \t</Functions>"), std::u16string::npos) << std::string(list.begin(), list.end());
    frame::DocumentChecker checker(K7140_SCHEMA_DIR);
    EXPECT_EQ(checker.Check(list).ErrorText(), "");
}

TEST_F(FunctionList, ATranslationChangesItsFunctionOnlyAndTextsAreEscaped)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    // The name holds a quote, <, & and >. The schema check passing shows they were escaped in the
    // attribute, while ReadFunctionList hands back the raw text.
    const std::u16string odd = u"Online \"<&> Parameter";
    d.self->translations[u"localization/DTM/FunctionList/Function[@id=\"149\"]/Name"] = odd;
    d.self->translations[u"localization/DTM/FunctionList/Function[@id=\"149\"]/Help"] = u"Hilfe";
    std::u16string list;
    ASSERT_EQ(GetFunctions(d, Request(u"runtime"), &list), S_OK);
    frame::DocumentChecker checker(K7140_SCHEMA_DIR);
    EXPECT_EQ(checker.Check(list).ErrorText(), "");
    const auto listed = frame::ReadFunctionList(list);
    ASSERT_EQ(listed.size(), 3u);
    // Entries with no translation keep their built-in names, so only 149's name and help change.
    EXPECT_EQ(listed[0].name, u"Offline Parameterize");
    EXPECT_EQ(listed[1].name, odd);
    EXPECT_EQ(listed[2].name, u"Settings for DTM");
    // The writer puts a space before "=", so the searches must match "help =" exactly. Entry 150
    // keeps its untranslated help.
    EXPECT_NE(list.find(u"help =\"Hilfe\""), std::u16string::npos);
    EXPECT_NE(list.find(u"help =\"Offline Parameterize Help\""), std::u16string::npos);
}

TEST_F(FunctionList, ADisabledFunctionStaysListedAsDisabled)
{
    UiDtm d;
    // Checking that 149 is enabled first proves that the later false comes from EnableFunction and
    // not from the state.
    ASSERT_TRUE(d.Configure(12));  // online: 149 is offered
    std::u16string list;
    ASSERT_EQ(GetFunctions(d, Request(u"runtime"), &list), S_OK);
    EXPECT_TRUE(frame::ReadFunctionList(list)[1].enabled);
    // Disabling clears only the flag. 149 stays at index 1, is written as enabled ="0", and 150 at
    // index 0 is untouched.
    ASSERT_EQ(d.As<IUserInterfaceServices>()->EnableFunction(149, FALSE), S_OK);
    ASSERT_EQ(GetFunctions(d, Request(u"runtime"), &list), S_OK);
    const auto listed = frame::ReadFunctionList(list);
    EXPECT_TRUE(listed[0].enabled);
    EXPECT_FALSE(listed[1].enabled);
    EXPECT_NE(list.find(u"enabled =\"0\""), std::u16string::npos);
}

TEST_F(FunctionList, EnableFunctionWithoutContainerUnknownIdAndWithoutWorker)
{
    UiDtm d;
    auto services = d.As<IUserInterfaceServices>();
    // Before the environment: nothing changes.
    EXPECT_EQ(services->EnableFunction(150, FALSE), S_OK);
    EXPECT_EQ(d.self->FunctionTable()[0].statusFlags & kFunctionEnabled, kFunctionEnabled);

    ASSERT_TRUE(d.Configure());
    // 151 is not in the table, so E_FAIL.
    EXPECT_EQ(services->EnableFunction(151, FALSE), E_FAIL);
    ASSERT_EQ(services->EnableFunction(150, FALSE), S_OK);
    EXPECT_EQ(d.self->FunctionTable()[0].statusFlags & kFunctionEnabled, 0);
    // The frame hears of the change asynchronously. PumpUntil waits for OnFunctionChanged, and
    // OffThreadCalls of 0 shows the call arrived on the test thread.
    EXPECT_TRUE(PumpUntil([&] { return !d.log->CallsOf("OnFunctionChanged").empty(); }));
    EXPECT_EQ(d.log->OffThreadCalls(), 0u);

    // Without a worker the change stays made, but nobody was told.
    d.self->M().worker.StopWorkerThread();
    // Here E_FAIL only reports the notification that could not be sent: the flag on row 0 is set
    // again regardless.
    EXPECT_EQ(services->EnableFunction(150, TRUE), E_FAIL);
    EXPECT_EQ(d.self->FunctionTable()[0].statusFlags & kFunctionEnabled, kFunctionEnabled);
}

// The views that keep a function off are counted by function, apart from the open-function
// count of the data-set lock; a count down that finds no view leaves the count at none.
TEST_F(FunctionList, EachFunctionCountsTheViewsThatKeepItOff)
{
    UiDtm d;
    auto services = d.As<IUserInterfaceServices>();
    const struct {
        LONG functionId;
        LONG change;
        HRESULT hr;
        ULONG views;
    } steps[] = {
        {150, 1, S_OK, 1}, {150, 1, S_OK, 2}, {149, 0, S_OK, 0},  {150, -1, S_OK, 1},  {150, -1, S_OK, 0},
        {150, -1, S_FALSE, 0}, {150, 1, S_OK, 1}, {151, 1, E_FAIL, 0}, {150, 2, E_INVALIDARG, 7},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.functionId) + " " + std::to_string(step.change));
        // views starts at 7 so each step shows whether the call wrote it. Traced: 150 +1 gives 1,
        // then 2. 149 with 0 reads its own count of 0. 150 -1 twice gives 1, then 0. A third -1 at
        // zero answers S_FALSE and writes 0. +1 gives 1. Unknown 151 answers E_FAIL and writes 0.
        // A change of 2 answers E_INVALIDARG and leaves 7.
        ULONG views = 7;
        EXPECT_EQ(services->CountFunctionViews(step.functionId, step.change, &views), step.hr);
        EXPECT_EQ(views, step.views);
    }
    // A null out pointer is refused with E_POINTER before any count is touched.
    EXPECT_EQ(services->CountFunctionViews(150, 0, nullptr), E_POINTER);
    EXPECT_EQ(d.self->OpenFunctionCount(), 0);
}

// Disabling 150 in one DTM leaves the other's row 0 enabled, so each instance holds its own copy
// of the table.
TEST_F(FunctionList, TwoDtmsKeepTablesOfTheirOwn)
{
    UiDtm first, second;
    ASSERT_TRUE(first.Configure());
    ASSERT_TRUE(second.Configure());
    ASSERT_EQ(first.As<IUserInterfaceServices>()->EnableFunction(150, FALSE), S_OK);
    EXPECT_EQ(first.self->FunctionTable()[0].statusFlags & kFunctionEnabled, 0);
    EXPECT_EQ(second.self->FunctionTable()[0].statusFlags & kFunctionEnabled, kFunctionEnabled);
}

TEST_F(FunctionList, TheTableNamesTheViewsOfTheClassTable)
{
    // The copy has the three entries plus a closing row of kind kFunctionTableEnd at index 3,
    // hence size 4.
    const auto table = CopyFunctionTable();
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[3].kind, kFunctionTableEnd);
    for (int i = 0; i < 2; ++i) {
        // For the first two rows, the classId is found in the class table, whose ProgID is the
        // entry's ANSI progId with ".1" appended.
        const ClassTableRow* row = FindClassRow(*table[i].classId);
        ASSERT_NE(row, nullptr);
        const std::u16string progId(row->progId);
        EXPECT_EQ(progId, AnsiToWide(table[i].progId) + u".1");
    }
    EXPECT_STREQ(ApplicationIdName(table[0].applicationId), "fdtOfflineParameterize");
    EXPECT_STREQ(ApplicationIdName(table[1].applicationId), "fdtOnlineParameterize");
    EXPECT_STREQ(ApplicationIdName(table[2].applicationId), "fdtConfiguration");
    // Ids 0 and 13 both have no name, so lookups outside the named ids return nullptr. 13 is
    // reused below as an id that cannot be written.
    EXPECT_EQ(ApplicationIdName(0), nullptr);
    EXPECT_EQ(ApplicationIdName(13), nullptr);
}

// Every kind of entry, as a frame would read it from a list that holds them all.
TEST_F(FunctionList, EveryKindOfElementIsValidInAList)
{
    // Each entry starts from row 0 so its other fields are valid, then overrides the kind,
    // application id and function id. The status is set to enabled plus toggle, so every Status
    // element writes toggle ="1" and enabled ="1".
    auto entry = [](LONG kind, LONG applicationId, LONG id) {
        FunctionEntry e = CopyFunctionTable()[0];
        e.kind = kind;
        e.applicationId = applicationId;
        e.functionId = id;
        e.statusFlags = kFunctionEnabled | kFunctionToggle;
        return e;
    };
    FunctionEntry document = entry(kFunctionDocument, 0, 0);
    document.documentPath = "manual.pdf";
    document.openWithProgram = "Reader \"Pro\"";
    document.mimeType = "application/pdf";
    // Elements are built one at a time and only joined afterwards. The open and close kinds must
    // therefore be balanced in this order (a standard group inside a function group) for the whole
    // list to validate.
    const FunctionEntry entries[] = {
        entry(kFunctionGroupOpen, 0, 0),
        entry(kFunctionWithoutUserInterface, 0, 7),
        entry(kFunctionWithUserInterface, 0, 8),
        entry(kFunctionSeparator, 0, 9),
        document,
        entry(kStandardFunctionGroupOpen, 5, 0),
        entry(kStandardFunction, 11, 10),
        entry(kStandardFunctionGroupClose, 0, 0),
        entry(kFunctionGroupClose, 0, 0),
    };
    // The label carries <, & and " to test escaping. help is null to show that a null text is
    // still written, as an empty attribute.
    const ScopedBstr label(u"L<&\"abel"), name(u"N"), help(nullptr);
    std::u16string elements;
    for (const FunctionEntry& e : entries) {
        ScopedBstr element;
        ASSERT_EQ(BuildFunctionElement(e, label.Get(), name.Get(), help.Get(), element.Receive()), S_OK);
        elements += element.View();
    }
    // The appId prefix used by the standard-function elements needs its namespace declared on the
    // root, or the check would fail on the prefix alone.
    const std::u16string list =
        u"<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
        u"xmlns:appId=\"x-schema:FDTApplicationIdSchema.xml\"><Functions label=\"F\">" +
        elements + u"</Functions></FDT>";
    frame::DocumentChecker checker(K7140_SCHEMA_DIR);
    EXPECT_EQ(checker.Check(list).ErrorText(), "") << std::string(list.begin(), list.end());
    // What each kind says of itself.
    EXPECT_NE(list.find(u"label =\"L&lt;&amp;&quot;abel\""), std::u16string::npos);
    EXPECT_NE(list.find(u"help =\"\""), std::u16string::npos);  // a null text is written empty
    // hasGUI follows the kind: kFunctionWithoutUserInterface writes 0, and
    // kFunctionWithUserInterface writes 1.
    EXPECT_NE(list.find(u"hasGUI =\"0\" \tfunctionId =\"7\""), std::u16string::npos);
    EXPECT_NE(list.find(u"hasGUI =\"1\" \tfunctionId =\"8\""), std::u16string::npos);
    // The separator entry still writes a full Status. checked is 0 because statusFlags held only
    // the enabled and toggle bits.
    EXPECT_NE(list.find(u"functionId =\"9\" \tprintable=\"1\" \tresizable=\"1\"> \t<Status \ttoggle =\"1\" \tchecked "
                        u"=\"0\" \tenabled =\"1\" \thidden =\"0\" \tseparator =\"1\" />"),
              std::u16string::npos);
    EXPECT_NE(list.find(u"path=\"manual.pdf\"> \t<OpenWith programName=\"Reader &quot;Pro&quot;\" /><MimeType "
                        u"mime-type=\"application/pdf\" /> </Document>"),
              std::u16string::npos);
    // The group's application id 5 is written as fdtDiagnosis. The standard function's 11 is
    // written as fdtOnlineCompare, followed by its closing tag.
    EXPECT_NE(list.find(u"<appId:ApplicationId applicationId=\"fdtDiagnosis\"/>"), std::u16string::npos);
    EXPECT_NE(list.find(u"<appId:ApplicationId applicationId=\"fdtOnlineCompare\"/> </StandardFunction>"),
              std::u16string::npos);
}

TEST_F(FunctionList, ElementsThatCannotBeBuilt)
{
    const ScopedBstr text(u"t");
    FunctionEntry e = CopyFunctionTable()[0];
    ScopedBstr element;
    // Row 0 with application id 13, which has no name, cannot be written.
    e.applicationId = 13;
    EXPECT_EQ(BuildFunctionElement(e, text, text, text, element.Receive()), E_FAIL);
    // A standard function group needs an application id; with 0 the element fails.
    e.kind = kStandardFunctionGroupOpen;
    e.applicationId = 0;
    EXPECT_EQ(BuildFunctionElement(e, text, text, text, element.Receive()), E_FAIL);
    // Kinds 0, 10 and -1 are not accepted and give E_FAIL.
    for (const LONG kind : {0, 10, -1}) {
        e.kind = kind;
        EXPECT_EQ(BuildFunctionElement(e, text, text, text, element.Receive()), E_FAIL);
    }
    // A null out pointer gives E_POINTER even for a valid row.
    EXPECT_EQ(BuildFunctionElement(CopyFunctionTable()[0], text, text, text, nullptr), E_POINTER);
}

TEST_F(FunctionList, AnEntryThatFailsIsLeftOutAndFindStopsAtTheEnd)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    // With id 99, BuildFunctionElement fails for 149. GetFunctionEntries still answers S_OK and
    // leaves out just that entry.
    d.self->Table()[1].applicationId = 99;  // 149 can no longer be written
    ScopedBstr entries;
    ASSERT_EQ(d.As<IUserInterfaceServices>()->GetFunctionEntries(entries.Receive()), S_OK);
    EXPECT_EQ(entries.View().find(u"functionId =\"149\""), std::u16string::npos);
    EXPECT_NE(entries.View().find(u"functionId =\"1\""), std::u16string::npos);

    auto table = CopyFunctionTable();
    table.push_back(table[0]);  // an entry behind the terminator is never found
    table.back().functionId = 77;
    FunctionEntry* found = nullptr;
    // The copy at index 4 sits after the kFunctionTableEnd row, so the search stops first and
    // answers E_FAIL. found remains null.
    EXPECT_EQ(FindFunctionEntry(table, 77, &found), E_FAIL);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(FindFunctionEntry(table, 149, &found), S_OK);
    // The result points into the vector that was passed in, not into a copy.
    EXPECT_EQ(found, &table[1]);
}

// A handler of an entry runs on IDtm::InvokeFunctionRequest, after its audit event.
HRESULT FailingHandler(IUnknown*) { return E_ABORT; }

TEST_F(FunctionList, InvokeFunctionRequestRunsTheHandlerOfItsEntry)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    const ScopedBstr call(frame::UserInterfaceHost::FunctionCall(150));
    VARIANT_BOOL result = VARIANT_TRUE;
    // Entry 150 has no handler yet: S_FALSE, and no audit event is recorded.
    EXPECT_EQ(d.dtm->InvokeFunctionRequest(ScopedBstr(u"inv-1"), call, &result), S_FALSE);  // no handler
    EXPECT_TRUE(d.self->functionEvents.empty());

    d.self->Table()[0].handler = FailingHandler;
    ASSERT_EQ(d.dtm->InvokeFunctionRequest(ScopedBstr(u"inv-2"), call, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    using Event = std::pair<std::u16string, std::u16string>;
    EXPECT_EQ(d.self->functionEvents, (std::vector<Event>{{u"(null)", u"Offline Parameterize"}}));
    // Exactly one finish report is sent, carrying the request's invoke id and the handler's
    // outcome.
    const auto finished = d.log->CallsOf("OnInvokedFunctionFinished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].text, u"inv-2");
    EXPECT_EQ(finished[0].value, VARIANT_FALSE);
}

}  // namespace
}  // namespace k7140::test
