// Apply over a page's modified rows, against the FakeDtm: the rows of one record written one
// after the other (each write refreshes the record's other rows), and writes the DTM refuses.
#include <utility>

#include "interfaces/IWaitingChoices.h"
#include "page_fixture.h"
#include "xml/notification_array.h"

namespace k7140::test {
namespace {

class PageApply : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        for (LONG id : {kNumberId, kCountId, kBytesId})
            fake->Parameter(id).record = 1;  // written as one DP-V1 record
        ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    }

    // What the user types, as the field tells it: every change validated, the page dirty.
    void Type(int control, const char* text) { SetWindowTextA(Item(control), text); }

    std::string Stored(LONG id) const { return DescribeValue(fake->Parameter(id).value.Get()); }

    // The record's number (1.5) and count (7) shown as the DTM holds them, then 2.5 typed over
    // the number: the start of every edit made while the record is written.
    void TypeOverTheRecordAsTheDtmHoldsIt()
    {
        fake->Parameter(kNumberId).value.Set(ScopedVariant(1.5, VT_R4).Get());
        fake->Parameter(kCountId).value.Set(ScopedVariant(LONG{7}, VT_UI4).Get());
        ASSERT_EQ(S_OK, PageObject<ParameterPage>().RefreshParameter(0));
        ASSERT_EQ(S_OK, PageObject<ParameterPage>().RefreshParameter(2));
        Type(kNumberEdit, "2.5");
    }

    HRESULT Notify(ULONG code, LONG parameterId)
    {
        ScopedVariant id(static_cast<ULONG>(parameterId));
        ScopedVariant value;
        ScopedVariant data;
        MakeNotificationArray(id.Get(), value.Get(), data.Receive());
        ScopedVariant number(code);
        return driver->As<IPageFramework>()->HostNotify(number.Get(), data.Get());
    }
};

// What the user typed and has not applied survives the DTM's refreshes (a cyclic read, a
// store elsewhere) and a new language; Apply stores it. A row whose 0x02 is the DTM's own
// (stored offline) still follows every refresh.
TEST_F(PageApply, TypedTextSurvivesRefreshesUntilApplied)
{
    Type(kCountEdit, "9");
    ASSERT_EQ(kRowModified, RowFlags(2) & kRowModified);
    fake->Parameter(kCountId).value.Set(LONG{8});  // a cyclic read brings the device's value
    for (ULONG code : {kNotifyRefreshParameter, kNotifyStateFlags})
        EXPECT_EQ(S_OK, Notify(code, kCountId));
    ScopedVariant language(LONG{1031});
    driver->As<IPageFramework>()->HostNotify(ScopedVariant(ULONG{kNotifyLanguage}).Get(), language.Get());
    EXPECT_EQ("9", TextOf(Item(kCountEdit)));
    EXPECT_EQ(kRowModified, RowFlags(2) & kRowModified);
    EXPECT_EQ(S_OK, driver->Apply());
    EXPECT_EQ("vt19 9", Stored(kCountId));
    EXPECT_EQ(0, RowFlags(2) & kRowModified);

    // Applied: the next refresh shows the DTM's value again.
    fake->Parameter(kCountId).value.Set(LONG{5});
    EXPECT_EQ(S_OK, Notify(kNotifyRefreshParameter, kCountId));
    EXPECT_EQ("5", TextOf(Item(kCountEdit)));

    // Not typed: a value stored offline carries the DTM's 0x02 and is refreshed as it is.
    fake->Parameter(kCountId).flags |= kRowModified;
    fake->Parameter(kCountId).value.Set(LONG{6});
    EXPECT_EQ(S_OK, Notify(kNotifyRefreshParameter, kCountId));
    EXPECT_EQ("6", TextOf(Item(kCountEdit)));
    EXPECT_EQ(kRowModified, RowFlags(2) & kRowModified);
}

// A typed text that can no longer be applied gives way: editing switched off (9994 false) or
// the DTM's write right taken away (9995, then the refreshes of 9986) show the DTM's value,
// and the row's modified and invalid marks are the DTM's again, so Apply has nothing to store.
TEST_F(PageApply, TypedTextGivesWayWhenTheRowCannotBeEdited)
{
    const auto editable = [&](bool on) {
        ScopedVariant code(ULONG{kNotifyEditable});
        return driver->As<IPageFramework>()->HostNotify(code.Get(), ScopedVariant(on).Get());
    };
    Type(kCountEdit, "9");
    ASSERT_EQ(kRowModified, RowFlags(2) & kRowModified);
    fake->Parameter(kCountId).value.Set(LONG{8});
    EXPECT_EQ(S_OK, editable(false));
    EXPECT_EQ("8", TextOf(Item(kCountEdit)));
    EXPECT_EQ(kRowEditableParked, RowFlags(2) & (kRowEditable | kRowEditableParked | kRowModified | kRowInvalid));
    EXPECT_EQ(S_OK, editable(true));
    EXPECT_EQ(kRowEditable, RowFlags(2) & (kRowEditable | kRowModified | kRowInvalid));
    fake->Clear();
    EXPECT_EQ(S_OK, driver->Apply());
    EXPECT_EQ(0u, fake->Count("ApplyParameterValue"));

    // A refused text, then the DTM lets the user write no more.
    Type(kCountEdit, "12abc");
    ASSERT_EQ(kRowInvalid, RowFlags(2) & kRowInvalid);
    fake->Parameter(kCountId).flags &= ~kRowEditable;
    EXPECT_EQ(S_OK, Notify(kNotifyStateFlags, kCountId));
    EXPECT_EQ("8", TextOf(Item(kCountEdit)));
    EXPECT_EQ(0, RowFlags(2) & (kRowEditable | kRowModified | kRowInvalid));
    fake->Parameter(kCountId).value.Set(LONG{5});
    EXPECT_EQ(S_OK, Notify(kNotifyRefreshParameter, kCountId));
    EXPECT_EQ("5", TextOf(Item(kCountEdit)));
    fake->Clear();
    EXPECT_EQ(S_OK, driver->Apply());
    EXPECT_EQ(0u, fake->Count("ApplyParameterValue"));

    // The same when the refresh itself brings the flags without 0x01; a value the DTM itself
    // marks as differing keeps that mark.
    fake->Parameter(kCountId).flags |= kRowEditable;
    EXPECT_EQ(S_OK, Notify(kNotifyStateFlags, kCountId));
    Type(kCountEdit, "6");
    fake->Parameter(kCountId).flags = (fake->Parameter(kCountId).flags & ~kRowEditable) | kRowModified;
    EXPECT_EQ(S_OK, Notify(kNotifyRefreshParameter, kCountId));
    EXPECT_EQ("5", TextOf(Item(kCountEdit)));
    EXPECT_EQ(kRowModified, RowFlags(2) & (kRowEditable | kRowModified | kRowInvalid));
}

// A row refreshed from the DTM as a whole (its value, attributes and state shown again, as the
// reset page does with its command after Apply) no longer holds what was typed: the refreshes
// after it follow the DTM again.
TEST_F(PageApply, ARowRefreshedFromTheDtmFollowsItAgain)
{
    Type(kCountEdit, "9");
    ASSERT_EQ(kRowModified, RowFlags(2) & kRowModified);
    fake->Parameter(kCountId).value.Set(LONG{8});
    EXPECT_EQ(S_OK, PageObject<ParameterPage>().RefreshParameter(2));
    EXPECT_EQ("8", TextOf(Item(kCountEdit)));
    EXPECT_EQ(0, RowFlags(2) & (kRowModified | kRowInvalid));
    fake->Parameter(kCountId).value.Set(LONG{5});
    fake->Parameter(kCountId).flags |= kRowModified;  // stored offline: the DTM's own mark
    EXPECT_EQ(S_OK, Notify(kNotifyRefreshParameter, kCountId));
    EXPECT_EQ("5", TextOf(Item(kCountEdit)));
    EXPECT_EQ(kRowModified, RowFlags(2) & (kRowModified | kRowInvalid));
}

// A row that stops being editable while Apply stores an earlier row of its record (whose
// write brings the record's other rows back) is not shown again with what was typed into it,
// nor marked modified: nothing can apply it any more.
TEST_F(PageApply, ARowTurnedReadOnlyDuringApplyKeepsTheDtmsValue)
{
    Type(kNumberEdit, "2.5");
    Type(kCountEdit, "9");
    fake->Parameter(kCountId).flags &= ~kRowEditable;  // told with the number's write
    EXPECT_EQ(S_OK, driver->Apply());
    EXPECT_EQ("7", TextOf(Item(kCountEdit)));
    EXPECT_EQ(0, RowFlags(2) & (kRowModified | kRowInvalid));
    EXPECT_EQ("vt19 7", Stored(kCountId));
}

// A refused text stores nothing and leaves the row invalid; Apply fails on it.
TEST_F(PageApply, RefusedTextStoresNothing)
{
    for (const char* typed : {"", "12abc", "2.5", "1,2"}) {
        Type(kCountEdit, typed);
        EXPECT_EQ(kRowInvalid, RowFlags(2) & kRowInvalid) << typed;
        fake->Clear();
        EXPECT_EQ(E_FAIL, driver->Apply()) << typed;
        EXPECT_EQ(0u, fake->Count("ApplyParameterValue")) << typed;
        EXPECT_EQ("vt19 7", Stored(kCountId)) << typed;
    }
}

// A view that goes cannot stay open over a refused text: the page stores its other modified
// rows past it, the refused row keeps its text and mark, and the page stays dirty. With no
// refused row the page ends as Apply ends it.
TEST_F(PageApply, AViewThatGoesStoresEveryRowButARefusedOne)
{
    ComPtr<IWaitingChoices> page;
    ASSERT_EQ(S_OK, driver->Page()->QueryInterface(IID_PPV_ARGS(page.GetAddressOf())));
    Type(kNumberEdit, "2.5");
    Type(kCountEdit, "12abc");
    EXPECT_EQ(E_FAIL, page->StoreWhatCanBeStored());
    EXPECT_EQ(std::vector<std::string>({"101 vt4 2.5"}), Dialog().applied);
    EXPECT_EQ("vt4 2.5", Stored(kNumberId));
    EXPECT_EQ("vt19 7", Stored(kCountId));
    EXPECT_EQ("12abc", TextOf(Item(kCountEdit)));
    EXPECT_EQ(kRowInvalid, RowFlags(2) & kRowInvalid);
    EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());

    Type(kCountEdit, "9");
    EXPECT_EQ(S_OK, page->StoreWhatCanBeStored());
    EXPECT_EQ("vt19 9", Stored(kCountId));
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());
}

// Three rows of one record edited: the first write brings the others back with the DTM's
// values before they are applied; each is shown again as the user typed it and applied, so
// the DTM gets all three and the page ends clean.
TEST_F(PageApply, SiblingEditsSurviveTheFirstWriteOfTheirRecord)
{
    Type(kNumberEdit, "2.5");
    Type(kCountEdit, "9");
    Type(kBytesEdit, "01 02");
    ASSERT_EQ(S_OK, driver->Page()->IsPageDirty());
    for (LONG row : {0, 2, 5})
        ASSERT_EQ(kRowModified, RowFlags(row) & kRowModified) << row;

    EXPECT_EQ(S_OK, driver->Apply());
    EXPECT_EQ(std::vector<std::string>({"101 vt4 2.5", "103 vt19 9", "106 vt8209 0102"}), Dialog().applied);
    EXPECT_EQ("vt4 2.5", Stored(kNumberId));
    EXPECT_EQ("vt19 9", Stored(kCountId));
    EXPECT_EQ("vt8209 0102", Stored(kBytesId));
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());
    for (LONG row : {0, 2, 5})
        EXPECT_EQ(0, RowFlags(row) & kRowModified) << row;
    EXPECT_EQ("9", TextOf(Item(kCountEdit)));
}

struct RefusalCase {
    const char* what;
    HRESULT answer;  // of the DTM's apply of 103; S_FALSE: done false
};

// A write the DTM refuses (an error, or not done while the row is still editable) fails
// Apply after the other rows were applied; the page stays dirty and the row modified.
TEST_F(PageApply, RefusedWriteFailsApplyAndKeepsThePageDirty)
{
    const RefusalCase cases[] = {
        {"not done", S_FALSE},
        {"an error", E_ABORT},
    };
    for (const RefusalCase& c : cases) {
        fake->applyAnswers.clear();
        fake->applyDeclined.clear();
        if (c.answer == S_FALSE)
            fake->applyDeclined[kCountId] = true;
        else
            fake->applyAnswers[kCountId] = c.answer;
        Type(kNumberEdit, c.answer == S_FALSE ? "3.5" : "4.5");
        Type(kCountEdit, "11");
        EXPECT_EQ(E_FAIL, driver->Apply()) << c.what;
        EXPECT_EQ(S_OK, driver->Page()->IsPageDirty()) << c.what;
        EXPECT_EQ(kRowModified, RowFlags(2) & kRowModified) << c.what;
        EXPECT_EQ(0, RowFlags(0) & kRowModified) << c.what;  // the other row was applied
        EXPECT_EQ(c.answer == S_FALSE ? "vt4 3.5" : "vt4 4.5", Stored(kNumberId)) << c.what;
        EXPECT_EQ("vt19 7", Stored(kCountId)) << c.what;
    }
    // Once the DTM takes it, Apply succeeds and the page is clean.
    fake->applyAnswers.clear();
    fake->applyDeclined.clear();
    EXPECT_EQ(S_OK, driver->Apply());
    EXPECT_EQ("vt19 11", Stored(kCountId));
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());
}

// What the user types while Apply's write of a row is on its way (the DTM's value still the
// one before it) is kept: shown, marked modified, the page dirty and Apply answering S_FALSE;
// neither the write's end nor the record's refreshes show the DTM's value over it. The next
// Apply stores it.
struct EditDuringWriteCase {
    const char* what;
    int typedInto;              // the control edited during the number's write
    const char* typed;          // what the user types then
    bool countModifiedBefore;   // the count typed before Apply too
    LONG row;                   // the row of the edit
    const char* storedByFirst;  // the edited parameter as the first Apply leaves it
    bool modifiedAfterFirst;    // the edit still to be applied
    const char* storedBySecond;
};

TEST_F(PageApply, AnEditMadeWhileARowIsWrittenIsKeptAndAppliedNext)
{
    const EditDuringWriteCase cases[] = {
        {"the row written", kNumberEdit, "4.5", false, 0, "vt4 2.5", true, "vt4 4.5"},
        // Back to the DTM's value before the write: once the DTM holds 2.5, that differs.
        {"the row written, back to its old value", kNumberEdit, "1.5", false, 0, "vt4 2.5", true, "vt4 1.5"},
        // Listed before the first write: applied as the user left it, not as it was listed.
        {"another modified row of the record", kCountEdit, "11", true, 2, "vt19 11", false, "vt19 11"},
        // Not listed: the number's write refreshes it, and it stays as typed.
        {"another row of the record", kCountEdit, "11", false, 2, "vt19 7", true, "vt19 11"},
    };
    for (const EditDuringWriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(TypeOverTheRecordAsTheDtmHoldsIt());
        if (c.countModifiedBefore)
            Type(kCountEdit, "9");
        bool edited = false;
        fake->duringWrite = [&](LONG id) {
            if (id == kNumberId && !std::exchange(edited, true))
                Type(c.typedInto, c.typed);
        };
        const LONG parameter = c.row == 0 ? kNumberId : kCountId;

        // An edit the same Apply stored leaves nothing to keep the page dirty for.
        EXPECT_EQ(c.modifiedAfterFirst ? S_FALSE : S_OK, driver->Apply());
        ASSERT_TRUE(edited);
        fake->duringWrite = nullptr;
        EXPECT_EQ("vt4 2.5", Stored(kNumberId));
        EXPECT_EQ(c.storedByFirst, Stored(parameter));
        EXPECT_EQ(c.typed, TextOf(Item(c.typedInto)));
        EXPECT_EQ(c.modifiedAfterFirst ? kRowModified : 0, RowFlags(c.row) & (kRowModified | kRowInvalid));
        EXPECT_EQ(c.modifiedAfterFirst ? S_OK : S_FALSE, driver->Page()->IsPageDirty());
        // A refresh of the DTM's value leaves the edit as it is.
        EXPECT_EQ(S_OK, Notify(kNotifyRefreshParameter, parameter));
        EXPECT_EQ(c.typed, TextOf(Item(c.typedInto)));

        EXPECT_EQ(S_OK, driver->Apply());
        EXPECT_EQ(c.storedBySecond, Stored(parameter));
        EXPECT_EQ(0, RowFlags(c.row) & kRowModified);
        EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());
    }
}

// The single store of a row (StoreParameterById), to the data set or to the DTM itself: what the
// user types while it is on its way stays shown, modified, the page dirty; Apply stores it.
TEST_F(PageApply, AnEditMadeWhileARowIsStoredIsKeptForTheNextApply)
{
    struct Case {
        const char* what;
        LONG kind;
    };
    for (const Case& c : {Case{"a device parameter (StoreParameterValue)", 1}, Case{"internal (SetParameterValue)", 0}}) {
        SCOPED_TRACE(c.what);
        fake->Parameter(kCountId).kind = c.kind;
        fake->Parameter(kCountId).value.Set(ScopedVariant(LONG{7}, VT_UI4).Get());
        ASSERT_EQ(S_OK, PageObject<ParameterPage>().RefreshParameter(2));
        Type(kCountEdit, "9");
        bool edited = false;
        fake->duringWrite = [&](LONG id) {
            if (id == kCountId && !std::exchange(edited, true))
                Type(kCountEdit, "11");
        };
        EXPECT_EQ(S_OK, PageObject<ParameterPage>().StoreParameterById(kCountId));
        fake->duringWrite = nullptr;
        ASSERT_TRUE(edited);
        EXPECT_EQ("vt19 9", Stored(kCountId));
        EXPECT_EQ("11", TextOf(Item(kCountEdit)));
        EXPECT_EQ(kRowModified, RowFlags(2) & (kRowModified | kRowInvalid));
        EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());

        EXPECT_EQ(S_OK, driver->Apply());
        EXPECT_EQ("vt19 11", Stored(kCountId));
        EXPECT_EQ(0, RowFlags(2) & kRowModified);
    }
}

// An edit made while a row is written and left, by the write's end, where the DTM's value is
// (undone to the value being written, or to the value the write refreshed another row with)
// leaves nothing to apply: Apply answers S_OK, the row is not modified and the page is clean.
TEST_F(PageApply, AnEditUndoneWhileARowIsWrittenLeavesThePageClean)
{
    struct Case {
        const char* what;
        int typedInto;
        const char* during[2];  // what the user types, one after the other
        LONG row;
    };
    const Case cases[] = {
        {"the row written, back to the value being written", kNumberEdit, {"4.5", "2.5"}, 0},
        {"another row of the record, back to its value", kCountEdit, {"11", "7"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(TypeOverTheRecordAsTheDtmHoldsIt());
        bool edited = false;
        fake->duringWrite = [&](LONG id) {
            if (id == kNumberId && !std::exchange(edited, true))
                for (const char* text : c.during)
                    Type(c.typedInto, text);
        };
        EXPECT_EQ(S_OK, driver->Apply());
        ASSERT_TRUE(edited);
        fake->duringWrite = nullptr;
        EXPECT_EQ("vt4 2.5", Stored(kNumberId));
        EXPECT_EQ("vt19 7", Stored(kCountId));
        EXPECT_EQ(c.during[1], TextOf(Item(c.typedInto)));
        EXPECT_EQ(0, RowFlags(c.row) & (kRowModified | kRowInvalid));
        EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());
    }
}

// An invalid row stops Apply before anything is stored, with the focus on that row.
TEST_F(PageApply, InvalidRowStopsApplyBeforeAnyWrite)
{
    Type(kNumberEdit, "2.5");
    Type(kCountEdit, "many");
    EXPECT_EQ(kRowInvalid, RowFlags(2) & kRowInvalid);
    fake->Clear();
    EXPECT_EQ(E_FAIL, driver->Apply());
    EXPECT_EQ(0u, fake->Count("ApplyParameterValue"));
    EXPECT_EQ(Item(kCountEdit), GetFocus());
    EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());
}

}  // namespace
}  // namespace k7140::test
