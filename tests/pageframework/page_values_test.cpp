// Values on a page: showing them by control kind and value kind, the unit beside them,
// reading what the user entered back, the check against the DTM's validator, the row states
// in the controls and the editing switch.
#include <cmath>
#include <limits>
#include <string>

#include "page_fixture.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_safearray.h"
#include "decimal_separator.h"
#include "platform/ui/locale.h"
#include "xml/notification_array.h"

namespace k7140::test {
namespace {

std::u16string WideTextOf(HWND window)
{
    char16_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class PageValues : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    }
    TestDialogPage& Page() { return Dialog(); }
};

// What the attach shows: each row by its control kind and value kind, the unit through the
// unit parameter's enumeration in the ANSI code page.
TEST_F(PageValues, AttachShowsEveryRowByItsKinds)
{
    EXPECT_EQ("1.5000", TextOf(Item(kNumberEdit)));
    EXPECT_EQ(u"\u00B0C", WideTextOf(Item(kNumberUnit)));
    EXPECT_EQ(1, SendMessageW(Item(kChoiceCombo), CB_GETCURSEL, 0, 0));
    EXPECT_EQ(3, SendMessageW(Item(kChoiceCombo), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(2, SendMessageW(Item(kChoiceCombo), CB_GETITEMDATA, 2, 0));
    EXPECT_EQ("7", TextOf(Item(kCountEdit)));
    EXPECT_EQ(BST_CHECKED, SendMessageW(Item(kEnabledCheck), BM_GETCHECK, 0, 0));
    EXPECT_EQ(1, SendMessageW(Item(kBitsList), LB_GETSEL, 0, 0));
    EXPECT_EQ(0, SendMessageW(Item(kBitsList), LB_GETSEL, 1, 0));
    EXPECT_EQ(1, SendMessageW(Item(kBitsList), LB_GETSEL, 2, 0));
    EXPECT_EQ("0A FF ", TextOf(Item(kBytesEdit)));
    EXPECT_EQ("read only", TextOf(Item(kTextEdit)));
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());
    EXPECT_EQ(0u, fake->Count("CheckParameterValue"));  // showing is no edit
}

struct ShowCase {
    const char* what;
    LONG row;
    ScopedVariant value;
    const char* separator;
    const char* expected;  // the control's text afterwards; null: unchanged
};

// ShowParameterValue by VARTYPE, with the row's format.
TEST_F(PageValues, ShowByVarType)
{
    ScopedVariant date;
    date.SetDate(40000.0);
    ShowCase cases[] = {
        {"VT_I1 -5 with %u", 2, ScopedVariant(LONG{-5}, VT_I1), ".", "4294967291"},
        {"VT_BOOL with %u", 2, ScopedVariant(true), ".", "4294967295"},
        {"VT_R4 under \".\"", 0, ScopedVariant(12.5, VT_R4), ".", "12.5000"},
        {"VT_R4 under \",\"", 0, ScopedVariant(12.5, VT_R4), ",", "12,5000"},
        {"VT_R8 keeps its point", 0, ScopedVariant(12.5, VT_R8), ",", "12.5000"},
        {"VT_EMPTY", 6, ScopedVariant(), ".", ""},
        {"VT_DATE is not shown", 6, ScopedVariant(date.Get()), ".", nullptr},
        {"a long text is cut", 6, ScopedVariant(std::u16string(300, u'z')), ".", nullptr},
    };
    for (ShowCase& c : cases) {
        ScopedDecimalSeparator separator(c.separator);
        const int control = static_cast<int>(Page().Map()[c.row].controlId);
        SetWindowTextA(Item(control), "before");
        EXPECT_EQ(S_OK, Page().ShowParameterValue(c.row, c.value.Get())) << c.what;
        if (c.expected != nullptr) {
            EXPECT_EQ(c.expected, TextOf(Item(control))) << c.what;
        }
    }
    EXPECT_EQ(std::string(255, 'z'), TextOf(Item(kTextEdit)));
    SetWindowTextA(Item(kTextEdit), "before");
    EXPECT_EQ(S_OK, Page().ShowParameterValue(6, date.Get()));
    EXPECT_EQ("before", TextOf(Item(kTextEdit)));
    // Rows outside the map are refused, negative ones too.
    EXPECT_EQ(E_INVALIDARG, Page().ShowParameterValue(-1, date.Get()));
    EXPECT_EQ(E_INVALIDARG, Page().ShowParameterValue(9, date.Get()));
    // A check box: 1 checks it, 0 and an empty text clear it.
    struct Check {
        ScopedVariant value;
        LRESULT checked;
    };
    Check checks[] = {{ScopedVariant(LONG{1}), BST_CHECKED}, {ScopedVariant(LONG{0}), BST_UNCHECKED},
                      {ScopedVariant(LONG{1}), BST_CHECKED}, {ScopedVariant(u""), BST_UNCHECKED}};
    for (Check& c : checks) {
        EXPECT_EQ(S_OK, Page().ShowParameterValue(3, c.value.Get()));
        EXPECT_EQ(c.checked, SendMessageW(Item(kEnabledCheck), BM_GETCHECK, 0, 0));
    }
}

// Enumerations on an Edit show the entry's text or "<Out of Range>", on a list the entry's
// position or no selection; bit enumerations select the items whose bits the value holds or
// join the texts.
TEST_F(PageValues, EnumerationAndBitEnumerationDisplay)
{
    // The text row becomes an enumeration row of an Edit for this test: with a format it
    // reads integers only, without one the entry texts.
    fake->Parameter(kTextId).type = VT_UI1;
    fake->SetEnumeration(kTextId, 1, {u"0;Off", u"1;Auto", u"x10;Sixteen"});
    ASSERT_EQ(S_OK, Page().FetchParameterAttributes(6));
    ScopedVariant read;
    SetWindowTextA(Item(kTextEdit), "Auto");
    EXPECT_EQ(E_FAIL, Page().ReadEnumSelection(6, read.Receive()));
    // With an integer format the whole text must be the number, inside the type's range.
    Page().Map()[6].format = "%u";
    const struct {
        const char* text;
        HRESULT answer;
    } formatted[] = {{"16", S_OK}, {" 1 ", S_OK}, {"1.5", E_FAIL}, {"2abc", E_FAIL}, {"", E_FAIL},
                     {"4294967297", DISP_E_OVERFLOW}, {"256", DISP_E_OVERFLOW}};
    for (const auto& c : formatted) {
        SetWindowTextA(Item(kTextEdit), c.text);
        EXPECT_EQ(c.answer, Page().ReadEnumSelection(6, read.Receive())) << c.text;
    }
    SetWindowTextA(Item(kTextEdit), "16");
    ASSERT_EQ(S_OK, Page().ReadEnumSelection(6, read.Receive()));
    EXPECT_EQ(VT_UI1, read.type());
    EXPECT_EQ(16, read.Get().bVal);
    Page().Map()[6].format = "";
    struct Case {
        LONG value;
        const char* text;
    };
    for (const Case& c : {Case{1, "Auto"}, Case{16, "Sixteen"}, Case{9, "<Out of Range>"}}) {
        EXPECT_EQ(S_OK, Page().ShowEnumValue(6, ScopedVariant(c.value).Get()));
        EXPECT_EQ(c.text, TextOf(Item(kTextEdit)));
    }
    ScopedVariant chosen;
    SetWindowTextA(Item(kTextEdit), "Sixteen");
    EXPECT_EQ(S_OK, Page().ReadEnumSelection(6, chosen.Receive()));
    EXPECT_EQ(VT_UI1, chosen.type());
    EXPECT_EQ(16, chosen.Get().bVal);
    SetWindowTextA(Item(kTextEdit), "auto");  // exact and case-sensitive
    EXPECT_EQ(S_FALSE, Page().ReadEnumSelection(6, chosen.Receive()));

    EXPECT_EQ(S_OK, Page().ShowEnumValue(1, ScopedVariant(LONG{9}).Get()));
    EXPECT_EQ(CB_ERR, SendMessageW(Item(kChoiceCombo), CB_GETCURSEL, 0, 0));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Page().ShowEnumValue(1, ScopedVariant(u"x").Get()));

    fake->Parameter(kTextId).type = VT_UI4;
    fake->SetEnumeration(kTextId, 2, {u"1;First", u"2;Second", u"4;Third"});
    ASSERT_EQ(S_OK, Page().FetchParameterAttributes(6));
    EXPECT_EQ(S_OK, Page().FillEnumList(6, ScopedVariant(LONG{5}).Get()));
    EXPECT_EQ("First | Third", TextOf(Item(kTextEdit)));
    EXPECT_EQ(S_OK, Page().ReadBitEnumSelection(6, chosen.Receive()));
    EXPECT_EQ(5u, chosen.Get().ulVal);

    EXPECT_EQ(S_OK, Page().FillEnumList(4, ScopedVariant(LONG{6}).Get()));
    EXPECT_EQ(0, SendMessageW(Item(kBitsList), LB_GETSEL, 0, 0));
    EXPECT_EQ(1, SendMessageW(Item(kBitsList), LB_GETSEL, 1, 0));
    EXPECT_EQ(1, SendMessageW(Item(kBitsList), LB_GETSEL, 2, 0));
    // The selected items' bits are combined (an item may carry several bits).
    SendMessageW(Item(kBitsList), LB_SETITEMDATA, 1, 6);
    EXPECT_EQ(S_OK, Page().ReadBitEnumSelection(4, chosen.Receive()));
    EXPECT_EQ(6u, chosen.Get().ulVal);
}

// A drop-down combo box whose edit field shows the selected entry gives the selection; what
// the user typed over it is read as a grid's enumeration line reads it: a whole number, or an
// entry's exact text; anything else is refused and marks the row invalid.
TEST_F(PageValues, TypedOverAComboBoxSelection)
{
    HWND field = GetWindow(Item(kChoiceCombo), GW_CHILD);
    ASSERT_NE(nullptr, field);
    ASSERT_EQ(u"Auto", WideTextOf(field));
    const struct {
        std::u16string text;
        HRESULT answer;
        LONG value;
    } cases[] = {
        {u"Auto", S_OK, 1},
        {u"2", S_OK, 2},
        {u" 0 ", S_OK, 0},
        {u"Manual", S_OK, 2},
        {u"7", S_OK, 7},  // whole: the DTM's check decides
        {u"manual", DISP_E_TYPEMISMATCH, 0},
        {u"1.5", DISP_E_TYPEMISMATCH, 0},
        {u"", DISP_E_TYPEMISMATCH, 0},
        {u"300", DISP_E_OVERFLOW, 0},
        {std::u16string(254, u'0') + u"2", S_OK, 2},
        {std::u16string(255, u'0') + u"2", DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& c : cases) {
        SetWindowTextW(field, c.text.c_str());
        ScopedVariant value;
        EXPECT_EQ(c.answer, Page().ReadParameterDisplay(1, value.Receive())) << WideToUtf8(c.text);
        if (c.answer == S_OK) {
            EXPECT_EQ(VT_UI1, value.type());
            EXPECT_EQ(c.value, value.Get().bVal) << WideToUtf8(c.text);
        }
    }
    SetWindowTextW(field, u"1.5");
    VARIANT_BOOL valid = VARIANT_TRUE;
    ASSERT_EQ(S_OK, Page().ValidateParameter(1, &valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
    EXPECT_EQ(kRowInvalid, RowFlags(1) & kRowInvalid);
    // No selection and nothing typed: no value.
    SendMessageW(Item(kChoiceCombo), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ScopedVariant none;
    EXPECT_EQ(S_FALSE, Page().ReadParameterDisplay(1, none.Receive()));
}

// The unit beside a value: a text, or the text of a unit parameter's value (its enumeration
// entry, else the number); none answers S_FALSE.
TEST_F(PageValues, UnitTexts)
{
    struct Case {
        const char* what;
        ScopedVariant unit;
        LONG unitValue;
        HRESULT answer;
        const char16_t* text;
    };
    Case cases[] = {
        {"through the enumeration", ScopedVariant(ULONG{110}), 1001, S_OK, u"\u00B0C"},
        {"a value without entry", ScopedVariant(ULONG{110}), 1003, S_OK, u"1003"},
        {"a text", ScopedVariant(u"mA"), 1001, S_OK, u"mA"},
        {"none", ScopedVariant(), 1001, S_FALSE, nullptr},
        {"neither text nor id", ScopedVariant(2.5, VT_R8), 1001, S_OK, nullptr},
    };
    for (Case& c : cases) {
        fake->Parameter(kCountId).unit.Set(c.unit.Get());
        fake->Parameter(110).value.Set(static_cast<USHORT>(c.unitValue));
        ScopedBstr text;
        EXPECT_EQ(c.answer, Page().GetUnitText(kCountId, text.Receive())) << c.what;
        if (c.text == nullptr) {
            EXPECT_EQ(nullptr, text.Get()) << c.what;
        } else {
            EXPECT_EQ(std::u16string(c.text), std::u16string(text.Get())) << c.what;
        }
    }
    EXPECT_EQ(E_INVALIDARG, Page().GetUnitText(kCountId, nullptr));
    fake->switches.attributes = false;
    ScopedBstr none;
    EXPECT_EQ(E_NOINTERFACE, Page().GetUnitText(kCountId, none.Receive()));
}

struct NumberCase {
    const char* text;
    const char* separator;
    bool dialogLevel;
    HRESULT answer;
    float value;
};

// Number entry of a VT_R4 row ("%.4f"), the same on both levels: the system's separator, a
// "," only between complete groups of three digits, an exponent without a mantissa, the
// infinities, the precision shown; a text is a number only when all of it is read.
TEST_F(PageValues, NumberEntry)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const NumberCase cases[] = {
        {"1,5", ",", true, S_OK, 1.5f},
        {"1,5", ".", true, E_FAIL, 0.0f},
        {"1,5", ".", false, E_FAIL, 0.0f},
        {"1,000", ".", true, S_OK, 1000.0f},
        {"1,000", ",", true, S_OK, 1.0f},
        {"12,345,678", ".", false, S_OK, 12345678.0f},
        {"1,0000", ".", true, E_FAIL, 0.0f},
        {"1,000.5,0", ".", true, E_FAIL, 0.0f},
        {",100", ".", true, E_FAIL, 0.0f},
        {"E3", ".", true, S_OK, 1000.0f},
        {"2 e3", ".", true, E_FAIL, 0.0f},
        {"e3", ".", false, S_OK, 1000.0f},
        {"-E3", ".", true, E_FAIL, 0.0f},
        {"1.#INF", ".", true, S_OK, infinity},
        {" -1.#inf ", ".", true, S_OK, -infinity},
        {"1.#INF", ".", false, S_OK, infinity},
        {"1.#INFx", ".", true, E_FAIL, 0.0f},
        {"0.123456", ".", true, S_OK, 0.1235f},
        {"  2.5  ", ".", false, S_OK, 2.5f},
        {"12abc", ".", true, E_FAIL, 0.0f},
        {"1 000", ".", true, E_FAIL, 0.0f},
        {"1.5.3", ".", true, E_FAIL, 0.0f},
        {"1e39", ".", true, E_FAIL, 0.0f},
        {"0x10", ".", true, E_FAIL, 0.0f},
        {"", ".", true, E_FAIL, 0.0f},
        {"   ", ".", false, E_FAIL, 0.0f},
        {"nan", ".", true, E_FAIL, 0.0f},
        {"abc", ".", false, E_FAIL, 0.0f},
    };
    for (const NumberCase& c : cases) {
        ScopedDecimalSeparator separator(c.separator);
        SetWindowTextA(Item(kNumberEdit), c.text);
        ScopedVariant value;
        const HRESULT hr = c.dialogLevel ? Page().ReadParameterDisplay(0, value.Receive())
                                         : Page().ReadAsView(0, value.Receive());
        EXPECT_EQ(c.answer, hr) << c.text << " " << c.separator << " " << c.dialogLevel;
        if (hr == S_OK) {
            EXPECT_EQ(VT_R4, value.type());
            EXPECT_EQ(c.value, value.Get().fltVal) << c.text;
        }
    }
}

// Byte entry: separators dropped, an odd digit filled with 0; nothing is VT_EMPTY; anything
// but hexadecimal digits is refused.
TEST_F(PageValues, ByteEntry)
{
    struct Case {
        const char* text;
        HRESULT answer;
        const char* bytes;  // as the fake writes them
    };
    const Case cases[] = {
        {"0a:1b:2", S_OK, "vt8209 0A1B20"},
        {"01 02.03,04;05", S_OK, "vt8209 0102030405"},
        {"", S_OK, "vt0 "},
        {"0G", E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SetWindowTextA(Item(kBytesEdit), c.text);
        ScopedVariant value;
        EXPECT_EQ(c.answer, Page().ReadParameterDisplay(5, value.Receive())) << c.text;
        if (c.bytes != nullptr) {
            EXPECT_EQ(c.bytes, DescribeValue(value.Get())) << c.text;
        }
    }
}

// What the user has not changed reads back as the value shown, however the format rounded it.
TEST_F(PageValues, ShownTextReadsBackAsTheValueShown)
{
    fake->Parameter(kNumberId).value.Set(0.123456f);
    ASSERT_EQ(S_OK, Page().RefreshParameterById(kNumberId));
    EXPECT_EQ("0.1235", TextOf(Item(kNumberEdit)));
    ScopedVariant value;
    ASSERT_EQ(S_OK, Page().ReadParameterDisplay(0, value.Receive()));
    EXPECT_EQ(0.123456f, value.Get().fltVal);
    VARIANT_BOOL valid = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Page().ValidateParameter(0, &valid));
    EXPECT_EQ(VARIANT_TRUE, valid);
    EXPECT_EQ(0, RowFlags(0) & kRowModified);
    // Typed as shown, it is the shown precision.
    SetWindowTextA(Item(kNumberEdit), "0.1235 ");
    ASSERT_EQ(S_OK, Page().ReadParameterDisplay(0, value.Receive()));
    EXPECT_EQ(0.1235f, value.Get().fltVal);
}

struct VerdictCase {
    const char* what;
    LONG row;
    const char* text;      // typed into the row's control; null: left as shown
    LONG rowFlagsBefore;   // -1: as the attach left them
    bool validation;       // the DTM offers IParameterValidation
    HRESULT answer;
    VARIANT_BOOL valid;
    LONG verdict;          // the row's 0x02 | 0x04 afterwards
};

// CheckShownValue: the validator's verdict on the shown value is taken on editable rows; a
// value that cannot be read is invalid; unavailable rows are not checked.
TEST_F(PageValues, CheckShownValueVerdicts)
{
    fake->Parameter(kCountId).minimum.Set(LONG{0});
    fake->Parameter(kCountId).maximum.Set(LONG{100});
    const VerdictCase cases[] = {
        {"unchanged", 2, nullptr, -1, true, S_OK, VARIANT_TRUE, 0},
        {"changed", 2, "9", -1, true, S_OK, VARIANT_TRUE, kRowModified},
        {"out of range", 2, "101", -1, true, S_OK, VARIANT_FALSE, kRowInvalid},
        {"no number", 2, "many", -1, true, S_OK, VARIANT_FALSE, kRowInvalid},
        {"no validator", 2, "9", -1, false, S_OK, VARIANT_FALSE, kRowInvalid},
        {"unavailable", 2, "many", 0x09, true, S_OK, VARIANT_FALSE, 0},
        {"not editable keeps its flags", 2, "9", 0x30, true, S_OK, VARIANT_TRUE, 0},
    };
    for (const VerdictCase& c : cases) {
        fake->switches.validation = c.validation;
        SetWindowTextA(Item(kCountEdit), "7");
        Page().SetRowState(2, c.rowFlagsBefore >= 0 ? c.rowFlagsBefore : 0x31);
        if (c.text != nullptr)
            SetWindowTextA(Item(kCountEdit), c.text);
        Page().SetRowState(2, c.rowFlagsBefore >= 0 ? c.rowFlagsBefore : 0x31);
        fake->Clear();
        VARIANT_BOOL valid = VARIANT_TRUE;
        EXPECT_EQ(c.answer, Page().CheckShownValue(kCountId, &valid)) << c.what;
        EXPECT_EQ(c.valid, valid) << c.what;
        EXPECT_EQ(c.verdict, RowFlags(2) & (kRowModified | kRowInvalid)) << c.what;
        if (c.rowFlagsBefore == 0x09) {
            EXPECT_EQ(0u, fake->Count("CheckParameterValue")) << c.what;
        }
    }
    fake->switches.validation = true;
    EXPECT_EQ(E_FAIL, Page().CheckShownValue(kCountId, nullptr));
    VARIANT_BOOL valid = VARIANT_TRUE;
    EXPECT_EQ(E_INVALIDARG, Page().CheckShownValue(-1, &valid));
    EXPECT_EQ(E_INVALIDARG, Page().CheckShownValue(4242, &valid));
    EXPECT_EQ(VARIANT_FALSE, valid);
    EXPECT_EQ(E_INVALIDARG, Page().ValidateParameter(-1, &valid));
    EXPECT_EQ(E_INVALIDARG, Page().ValidateEnumParameter(2, &valid));  // not an enumeration row
}

struct RowStateCase {
    const char* what;
    int control;
    LONG row;
    LONG flags;
    bool dialogLevel;
    bool enabled;
    bool readOnly;  // edit fields
    bool visible;
};

// SetRowState by control kind, editability, availability and level: an edit field stays
// enabled and turns read-only; other controls are disabled; a dialog page hides an
// unavailable row with its unit label and indicator.
TEST_F(PageValues, RowStatesInTheControls)
{
    const RowStateCase cases[] = {
        {"editable edit", kNumberEdit, 0, 0x01, true, true, false, true},
        {"read-only edit", kNumberEdit, 0, 0x00, true, true, true, true},
        {"unavailable edit, dialog", kNumberEdit, 0, 0x09, true, true, false, false},
        {"unavailable edit, view", kNumberEdit, 0, 0x09, false, true, false, true},
        {"editable combo", kChoiceCombo, 1, 0x01, true, true, false, true},
        {"read-only combo", kChoiceCombo, 1, 0x00, true, false, false, true},
        {"read-only check box", kEnabledCheck, 3, 0x00, true, false, false, true},
        {"editable check box", kEnabledCheck, 3, 0x01, false, true, false, true},
        {"read-only static", kStaticValue, 8, 0x00, false, false, false, true},
    };
    for (const RowStateCase& c : cases) {
        ShowWindow(Item(c.control), SW_SHOW);
        EXPECT_EQ(S_OK, c.dialogLevel ? Page().SetRowState(c.row, c.flags) : Page().SetRowStateAsView(c.row, c.flags))
            << c.what;
        EXPECT_EQ(c.enabled, IsWindowEnabled(Item(c.control)) != FALSE) << c.what;
        EXPECT_EQ(c.readOnly, (GetWindowLongW(Item(c.control), GWL_STYLE) & ES_READONLY) != 0) << c.what;
        EXPECT_EQ(c.visible, IsWindowVisible(Item(c.control)) != FALSE) << c.what;
    }
    // The unit label and the indicator go with a hidden row.
    Page().SetRowState(0, 0x09);
    EXPECT_FALSE(IsWindowVisible(Item(kNumberUnit)));
    EXPECT_FALSE(IsWindowVisible(Page().Map()[0].indicatorWindow));
    Page().SetRowState(0, 0x01);
    EXPECT_TRUE(IsWindowVisible(Item(kNumberUnit)));
    EXPECT_TRUE(IsWindowVisible(Page().Map()[0].indicatorWindow));
    // A disabled drop-down keeps its edit field enabled but read-only; enabled, writable.
    HWND field = GetWindow(Item(kChoiceCombo), GW_CHILD);
    ASSERT_NE(nullptr, field);
    Page().SetRowState(1, 0x00);
    EXPECT_TRUE(IsWindowEnabled(field));
    EXPECT_NE(0, GetWindowLongW(field, GWL_STYLE) & ES_READONLY);
    Page().SetRowState(1, 0x01);
    EXPECT_EQ(0, GetWindowLongW(field, GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(E_INVALIDARG, Page().SetRowState(-1, 0));
    EXPECT_EQ(E_INVALIDARG, Page().SetRowState(9, 0));
}

// Switching editing off parks exactly the editable rows; switching it on restores them.
TEST_F(PageValues, EditingSwitchRoundTrip)
{
    Page().SetRowState(2, 0x30);  // a row the DTM does not let the user write
    std::vector<LONG> before;
    for (LONG row = 0; row < 9; ++row)
        before.push_back(RowFlags(row));
    Page().EnableEditing(FALSE);
    for (LONG row = 0; row < 9; ++row) {
        EXPECT_EQ(0, RowFlags(row) & kRowEditable) << row;
        EXPECT_EQ((before[static_cast<size_t>(row)] & kRowEditable) ? kRowEditableParked : 0, RowFlags(row) & kRowEditableParked)
            << row;
    }
    EXPECT_NE(0, GetWindowLongW(Item(kNumberEdit), GWL_STYLE) & ES_READONLY);
    Page().EnableEditing(TRUE);
    for (LONG row = 0; row < 9; ++row)
        EXPECT_EQ(before[static_cast<size_t>(row)], RowFlags(row)) << row;
}

// Storing the shown value in the DTM's data set: a device parameter through the validator's
// store, a DTM-internal one as its value; nothing for a row that is not editable, unavailable
// or invalid. The information pages also return a failed store of an internal parameter.
TEST_F(PageValues, StoreShownValues)
{
    struct Case {
        const char* what;
        const char* text;
        LONG kind;
        LONG rowFlags;
        HRESULT setValueAnswer;
        HRESULT answer;
        const char* call;  // what reached the DTM; null: no store
    };
    const Case cases[] = {
        {"device parameter", "9", 1, 0x31, S_OK, S_OK, "StoreParameterValue 103 vt19 9"},
        {"internal parameter", "10", 0, 0x31, S_OK, S_OK, "SetParameterValue 103 vt19 10"},
        {"internal, refused: not examined", "11", 0, 0x31, E_ABORT, S_OK, "SetParameterValue 103 vt19 11"},
        {"not editable", "12", 1, 0x30, S_OK, S_FALSE, nullptr},
        {"unavailable", "13", 1, 0x39, S_OK, S_FALSE, nullptr},
        {"unreadable: the read's failure", "many", 1, 0x31, S_OK, DISP_E_TYPEMISMATCH, nullptr},
        {"out of range", "1000", 1, 0x31, S_OK, S_FALSE, nullptr},
    };
    fake->Parameter(kCountId).minimum.Set(LONG{0});
    fake->Parameter(kCountId).maximum.Set(LONG{100});
    for (const Case& c : cases) {
        fake->Parameter(kCountId).kind = c.kind;
        fake->setValueAnswers.clear();
        if (c.setValueAnswer != S_OK)
            fake->setValueAnswers[kCountId] = c.setValueAnswer;
        SetWindowTextA(Item(kCountEdit), c.text);
        Page().SetRowState(2, c.rowFlags);
        fake->Clear();
        EXPECT_EQ(c.answer, Page().StoreParameterById(kCountId)) << c.what;
        EXPECT_EQ(c.call != nullptr, fake->Count("StoreParameterValue") + fake->Count("SetParameterValue") == 1) << c.what;
        if (c.call != nullptr) {
            EXPECT_TRUE(fake->Has(c.call)) << c.what;
        }
    }
    EXPECT_EQ(E_INVALIDARG, Page().StoreParameterById(-1));
    EXPECT_EQ(E_INVALIDARG, Page().SetDtmValue(kCountId, ScopedVariant().Get()));
    EXPECT_EQ(S_OK, Page().SetDtmValue(kCountId, ScopedVariant(LONG{5}).Get()));
    EXPECT_EQ("vt19 5", DescribeValue(fake->Parameter(kCountId).value.Get()));
    // A read from the device that waits for its answer; the value comes with the refresh.
    fake->Clear();
    EXPECT_EQ(S_OK, Page().ReadParameterAndWaitById(kCountId));
    EXPECT_TRUE(fake->Has("ReadDeviceParameterAndWait 103"));
    fake->switches.access2 = false;
    EXPECT_EQ(E_POINTER, Page().ReadParameterAndWaitById(kCountId));
}

TEST_F(PageTest, InformationPageStoresAndReadsNothingFromTheDevice)
{
    ASSERT_EQ(S_OK, Open(CLSID_TestInformationPage));
    auto& page = PageObject<TestInformationPage>();
    fake->Parameter(203).kind = 0;
    fake->setValueAnswers[203] = E_ABORT;
    ClickAt(HostedWindow(kInformationGridId), POINT{20, 29});  // the third line
    TypeText("2");
    EXPECT_EQ(E_ABORT, page.StoreParameterById(203));
    fake->Clear();
    EXPECT_EQ(S_OK, page.ReadParameterAndWaitById(203));
    EXPECT_EQ(0u, fake->Count("ReadDeviceParameterAndWait"));
    fake->switches.attributes = false;
    EXPECT_EQ(E_POINTER, page.SetDtmValue(203, ScopedVariant(LONG{1}).Get()));
}

// A check box stores 1 or 0 in the parameter's type, never VARIANT_TRUE's -1.
TEST_F(PageValues, CheckBoxReadsOneOrZero)
{
    SendMessageW(Item(kEnabledCheck), BM_SETCHECK, BST_CHECKED, 0);
    ScopedVariant value;
    ASSERT_EQ(S_OK, Page().ReadParameterDisplay(3, value.Receive()));
    EXPECT_EQ("vt17 1", DescribeValue(value.Get()));
    SendMessageW(Item(kEnabledCheck), BM_SETCHECK, BST_UNCHECKED, 0);
    ASSERT_EQ(S_OK, Page().ReadParameterDisplay(3, value.Receive()));
    EXPECT_EQ("vt17 0", DescribeValue(value.Get()));
}

// Device reads and writes of one row, with their diagnostic texts.
TEST_F(PageValues, DeviceReadAndWriteOfARow)
{
    Page().diagnostics.clear();
    EXPECT_EQ(S_OK, Page().ReadParameterFromDevice(2));
    EXPECT_TRUE(fake->Has("ReadDeviceParameter 103"));
    EXPECT_EQ(S_OK, Page().WriteParameterToDevice(2));
    EXPECT_TRUE(fake->Has("WriteDeviceParameter 103 vt19 7"));
    EXPECT_EQ(E_INVALIDARG, Page().ReadParameterFromDevice(-1));
    EXPECT_TRUE(Page().diagnostics.empty());
    SetWindowTextA(Item(kCountEdit), "many");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Page().WriteParameterToDevice(2));
    EXPECT_EQ(std::vector<std::string>({"ReadParameterDisplayByID failed (hRes = 80020005)!"}), Page().diagnostics);
}

// A list filled again under a choice the user has not applied, as the DTM's 10242 brings a new
// list: a combo box, a list box and a list of bits. A new list that holds the choice keeps it
// chosen and modified, and Apply stores it. One that does not shows the DTM's value (a list of
// bits: the bits it still holds) marked invalid and not modified: Apply stops there, a focus
// change leaves it so, and the user's next choice is stored. A list the user has not touched
// shows the DTM's value.
TEST_F(PageValues, ARefilledListKeepsTheChoiceWaitingInIt)
{
    enum class Kind { Combo, ListBox, Bits };
    struct Case {
        const char* what;
        Kind kind;
        std::vector<const char16_t*> before, after;
        ULONG dtm, chosen;
        ULONG shown;         // what the row shows after the refill
        bool refused;
        ULONG chosenAgain;  // the choice after a refusal
    };
    const Case cases[] = {
        {"combo box, held", Kind::Combo, {u"0;Off", u"1;Auto", u"2;Manual"}, {u"1;Auto", u"2;Manual", u"3;Extra"}, 1, 2, 2, false, 0},
        {"combo box, dropped", Kind::Combo, {u"0;Off", u"1;Auto", u"2;Manual"}, {u"0;Off", u"1;Auto"}, 1, 2, 1, true, 0},
        {"combo box, untouched", Kind::Combo, {u"0;Off", u"1;Auto", u"2;Manual"}, {u"1;Auto", u"2;Manual"}, 1, 1, 1, false, 0},
        {"list box, held", Kind::ListBox, {u"1;One", u"2;Two", u"4;Four"}, {u"4;Four", u"1;One", u"8;Eight"}, 1, 4, 4, false, 0},
        {"list box, dropped", Kind::ListBox, {u"1;One", u"2;Two", u"4;Four"}, {u"1;One", u"2;Two"}, 1, 4, 1, true, 2},
        {"bits, held", Kind::Bits, {u"1;First", u"2;Second", u"4;Third"}, {u"1;First", u"2;Second", u"8;Fourth"}, 5, 3, 3, false, 0},
        {"bits, one dropped", Kind::Bits, {u"1;First", u"2;Second", u"4;Third"}, {u"1;First", u"4;Third"}, 5, 3, 1, true, 4},
    };
    const auto setList = [&](LONG id, USHORT kind, const std::vector<const char16_t*>& entries) {
        FakeParameter& parameter = fake->Parameter(id);
        parameter.valueKind = kind;
        ScopedSafeArray list(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(entries.size())));
        for (LONG index = 0; index < static_cast<LONG>(entries.size()); ++index)
            SafeArrayPutElement(list.Get(), &index, ScopedBstr(entries[static_cast<std::size_t>(index)]).Get());
        parameter.enumeration.Reset();
        parameter.enumeration.Set(list.Release());
    };
    const auto shown = [&](LONG row) {
        ScopedVariant value, number;
        if (Page().ReadParameterDisplay(row, value.Receive()) != S_OK ||
            FAILED(VariantChangeType(number.Receive(), value.ptr(), 0, VT_UI4)))
            return ~0ul;
        return static_cast<unsigned long>(number.Get().ulVal);
    };
    const auto notify = [&](ULONG code, LONG id) {
        ScopedVariant data;
        MakeNotificationArray(ScopedVariant(static_cast<ULONG>(id)).Get(), ScopedVariant().Get(), data.Receive());
        return driver->As<IPageFramework>()->HostNotify(ScopedVariant(code).Get(), data.Get());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool combo = c.kind == Kind::Combo;
        const LONG row = combo ? 1 : 4;
        const LONG id = combo ? kChoiceId : kBitsId;
        const int control = combo ? kChoiceCombo : kBitsList;
        setList(id, c.kind == Kind::Bits ? 2 : 1, c.before);
        fake->Parameter(id).value.Set(ScopedVariant(static_cast<LONG>(c.dtm), combo ? VT_UI1 : VT_UI4).Get());
        Close();
        ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
        HWND list = Item(control);
        if (c.kind == Kind::ListBox) {
            SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) & ~LBS_MULTIPLESEL);
            ASSERT_EQ(S_OK, Page().RefreshParameter(row));
        }
        // The user's choice: the entries selected, and the notification a click sends.
        const auto choose = [&](ULONG value) {
            const bool inCombo = c.kind == Kind::Combo;
            const LRESULT count = SendMessageW(list, inCombo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
            for (LRESULT item = 0; item < count; ++item) {
                const auto data = static_cast<ULONG>(SendMessageW(list, inCombo ? CB_GETITEMDATA : LB_GETITEMDATA, item, 0));
                if (c.kind == Kind::Bits)
                    SendMessageW(list, LB_SETSEL, (data & value) == data, item);
                else if (data == value)
                    SendMessageW(list, inCombo ? CB_SETCURSEL : LB_SETCURSEL, item, 0);
            }
            SendMessageW(driver->Window(), WM_COMMAND, MAKEWPARAM(control, inCombo ? CBN_SELCHANGE : LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
        };
        if (c.chosen != c.dtm)
            choose(c.chosen);
        ASSERT_EQ(c.chosen, shown(row));
        setList(id, c.kind == Kind::Bits ? 2 : 1, c.after);
        ASSERT_EQ(S_OK, notify(kNotifyAttributesChanged, id));
        EXPECT_EQ(static_cast<LRESULT>(c.after.size()),
                  SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        EXPECT_EQ(c.shown, shown(row));
        EXPECT_EQ(c.refused ? kRowInvalid : 0, RowFlags(row) & kRowInvalid);
        EXPECT_EQ(c.shown != c.dtm ? kRowModified : 0, RowFlags(row) & kRowModified);
        EXPECT_EQ(c.chosen != c.dtm ? S_OK : S_FALSE, driver->Page()->IsPageDirty());
        if (!c.refused) {
            ASSERT_EQ(S_OK, driver->Page()->Apply());
            EXPECT_EQ(static_cast<LONG>(c.chosen), fake->Parameter(id).value.Get().lVal & (combo ? 0xFF : -1));
            continue;
        }
        // Refused it stays through the DTM's refresh, a focus change and a new language, and
        // stops Apply.
        ASSERT_EQ(S_OK, notify(kNotifyRefreshParameter, id));
        SendMessageW(driver->Window(), WM_COMMAND, MAKEWPARAM(control, combo ? CBN_KILLFOCUS : LBN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(list));
        ASSERT_EQ(S_OK, driver->As<IPageFramework>()->HostNotify(ScopedVariant(kNotifyLanguage).Get(),
                                                                 ScopedVariant(LONG{1031}).Get()));
        EXPECT_EQ(c.shown, shown(row));
        EXPECT_EQ(kRowInvalid, RowFlags(row) & kRowInvalid);
        EXPECT_EQ(E_FAIL, driver->Page()->Apply());
        EXPECT_EQ(static_cast<LONG>(c.dtm), fake->Parameter(id).value.Get().lVal & (combo ? 0xFF : -1));
        choose(c.chosenAgain);
        EXPECT_EQ(0, RowFlags(row) & kRowInvalid);
        ASSERT_EQ(S_OK, driver->Page()->Apply());
        EXPECT_EQ(static_cast<LONG>(c.chosenAgain), fake->Parameter(id).value.Get().lVal & (combo ? 0xFF : -1));
    }
}

}  // namespace
}  // namespace k7140::test
