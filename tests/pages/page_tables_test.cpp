// The data of every page class held together: its Parameter Map rows against the real
// catalogue and its dialog, its control name table against its dialog, and its dialog against
// the catalogue and the rules every page dialog keeps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "pages/catalogue_parameters.h"
#include "pages/page_tables.h"
#include "platform/automation/code_page.h"
#include "platform/ui/window.h"
#include "resources/page_catalogue.h"
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {
namespace {

using namespace page_dialog;

std::string Narrow(std::u16string_view text)
{
    return WideToUtf8(std::u16string(text));
}

std::string UpperCase(std::u16string_view text)
{
    std::string upper = Narrow(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

const DialogItemTemplate* FindItem(const DialogTemplate& dialog, LONG id)
{
    for (const DialogItemTemplate& item : dialog.items)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool IsClass(const DialogItemTemplate* item, std::u16string_view className)
{
    return item != nullptr && item->className != nullptr && className == item->className;
}

bool IsGroupBox(const DialogItemTemplate& item)
{
    return IsClass(&item, WC_BUTTON) && (item.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// A label with a text, a group box, or an outside control with a name of its own.
bool Nameable(const DialogItemTemplate& item)
{
    const bool hasText = item.text != nullptr && item.text[0] != u'\0';
    const bool outside = item.className != nullptr && item.className[0] == u'{';
    return hasText && (IsClass(&item, WC_STATIC) || IsGroupBox(item) || outside);
}

class PageTablesTest : public ::testing::Test {
protected:
    static const test::CatalogueParameter* Record(LONG id) { return test::FindCatalogueParameter(id); }

    // The formats a row may show a parameter with: the enumeration text for enumerations, bit
    // enumerations and whole records; otherwise a conversion of the parameter's type.
    static std::set<std::string> FittingFormats(const test::CatalogueParameter& record)
    {
        if (record.readRecord || record.valueKind != kValuePlain)
            return {""};
        switch (record.vartype) {
        case VT_BSTR:
            return {"%s"};
        case VT_R4:
        case VT_R8:
            return {"%g", "%.4f"};
        case VT_UI4:
        case VT_UINT:
            return {"%u"};
        case VT_UI1:
        case VT_UI2:
            return {"%u", "%d"};
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_INT:
            return {"%d"};
        default:
            return {};
        }
    }
};

TEST_F(PageTablesTest, EveryPageClassHoldsTogether)
{
    std::set<const DialogTemplate*> dialogs;
    for (const PageCatalogueRow& page : PageCatalogue()) {
        SCOPED_TRACE(Narrow(page.className));
        const PageTables* tables = FindPageTables(page.className);
        ASSERT_NE(nullptr, tables);
        const DialogTemplate* dialog = FindPageDialog(page.dialogId);
        ASSERT_NE(nullptr, dialog);
        EXPECT_TRUE(dialogs.insert(dialog).second) << "a template of its own";
        const bool information = page.group == PageGroup::Information;

        // The row count as catalogued.
        EXPECT_EQ(page.rows, static_cast<LONG>(tables->rows.size()));

        for (std::size_t index = 0; index < tables->rows.size(); ++index) {
            const PageRowValues& row = tables->rows[index];
            SCOPED_TRACE("row " + std::to_string(index) + " id " + std::to_string(row.parameterId));
            ASSERT_NE(nullptr, row.label);
            ASSERT_NE(nullptr, row.format);
            EXPECT_EQ(0u, row.labelStringId);
            EXPECT_EQ(nullptr, row.controlWindow);
            EXPECT_EQ(nullptr, row.indicatorWindow);

            // Every parameter id in the real catalogue, with a format that suits it.
            const test::CatalogueParameter* record = Record(row.parameterId);
            ASSERT_NE(nullptr, record);
            EXPECT_EQ(1u, FittingFormats(*record).count(row.format)) << "format \"" << row.format << "\" for "
                                                                       << Narrow(record->name);

            // A row with a period has no control and names a read record.
            if (row.cyclicPeriod != 0) {
                EXPECT_EQ(0, row.controlId);
                EXPECT_TRUE(record->readRecord);
                EXPECT_TRUE(std::string_view(row.label) == "dynamic parameter" ||
                            Utf8ToWide(row.label) == record->name)
                    << row.label;
            }
            EXPECT_EQ(0, row.unitLabelControlId);  // written only into instance copies

            // Its control is in the template, of a class that suits the value.
            if (row.controlId == 0) {
                EXPECT_TRUE(record->readRecord);
                continue;
            }
            const DialogItemTemplate* control = FindItem(*dialog, row.controlId);
            ASSERT_NE(nullptr, control) << "control " << row.controlId;
            if (information) {
                EXPECT_TRUE(IsClass(control, kInformationGridClass));
            } else if (record->valueKind == kValueBitEnumeration) {
                EXPECT_TRUE(IsClass(control, kBitListClass));
            } else if (record->valueKind == kValueEnumeration) {
                EXPECT_TRUE(IsClass(control, WC_COMBOBOX));
            } else {
                EXPECT_TRUE(IsClass(control, WC_EDIT) || IsClass(control, kBarDisplayClass) ||
                            IsClass(control, kTrendChartClass));
            }

            // A display row can never become editable; an editable one has its indicator.
            if (row.settableMask == -2) {
                EXPECT_EQ(0, row.stateFlags & 0x01);
            }
            if (!information) {
                EXPECT_EQ(row.settableMask == -1 ? 1 : 0, row.indicatorFlag);
            }
        }
    }
}

TEST_F(PageTablesTest, DialogLabelsShowTheParameterNamesOfTheirRows)
{
    for (const PageCatalogueRow& page : PageCatalogue()) {
        if (page.group == PageGroup::Information)
            continue;
        SCOPED_TRACE(Narrow(page.className));
        const PageTables* tables = FindPageTables(page.className);
        const DialogTemplate* dialog = FindPageDialog(page.dialogId);
        ASSERT_TRUE(tables != nullptr && dialog != nullptr);
        std::set<std::u16string> labels;
        for (const DialogItemTemplate& item : dialog->items)
            if (IsClass(&item, WC_STATIC) && item.text != nullptr && item.text[0] != u'\0')
                labels.insert(item.text);
        for (const PageRowValues& row : tables->rows) {
            // A bar or a chart takes the row's label itself.
            const DialogItemTemplate* control = FindItem(*dialog, row.controlId);
            if (control == nullptr || IsClass(control, kBarDisplayClass) || IsClass(control, kTrendChartClass))
                continue;
            std::u16string name(Record(row.parameterId)->name);
            // A block tag is labelled with its block prefix and "TAG".
            if (name.ends_with(u"_TAG_DESCRIPTION") && std::string_view(row.label) == "Tag")
                name = name.substr(0, name.size() - std::u16string_view(u"_DESCRIPTION").size());
            EXPECT_EQ(1u, labels.count(name)) << Narrow(name);
        }
    }
}

// The name table's prefix of a class: IDC_STATIC_PAGE_, its name without "Page_" in capitals
// and "_", except on the state, reset and write-locking pages.
std::string NamePrefix(const PageCatalogueRow& page)
{
    const std::u16string_view name(page.className);
    if (name == u"Page_alarm_state_1" || name == u"Page_alarm_state_2")
        return "IDC_STATIC_PAGE_ALARM_LIM_1_";
    if (name == u"Page_reset")
        return "IDC_STATIC_ONLINEDIALOG_RESET_";
    if (name == u"Page_write_locking")
        return "IDC_STATIC_ONLINEDIALOG_WRITE_LOCKING_";
    return "IDC_STATIC_PAGE_" + UpperCase(name.substr(5)) + "_";
}

TEST_F(PageTablesTest, ControlNameTablesNameEachLabelAndGroupBoxOfTheDialog)
{
    for (const PageCatalogueRow& page : PageCatalogue()) {
        SCOPED_TRACE(Narrow(page.className));
        const PageTables* tables = FindPageTables(page.className);
        const DialogTemplate* dialog = FindPageDialog(page.dialogId);
        ASSERT_TRUE(tables != nullptr && dialog != nullptr);
        if (page.group == PageGroup::Information) {
            EXPECT_TRUE(tables->names.empty());
            continue;
        }
        ASSERT_FALSE(tables->names.empty());
        EXPECT_EQ(0, tables->names.back().controlId);
        EXPECT_EQ(nullptr, tables->names.back().name);

        // The tail: hint, OK and Cancel; the hint alone on three pages; none on the state pages.
        const std::u16string_view name(page.className);
        std::vector<ControlName> tail;
        if (name == u"Page_reset" || name == u"Page_write_locking" || name == u"Page_process_yt2")
            tail = {{1100, "IDC_STATIC_HINT"}};
        else if (!name.starts_with(u"Page_alarm_state_"))
            tail = {{1100, "IDC_STATIC_HINT"}, {1, "IDOK"}, {2, "IDCANCEL"}};
        const std::span<const ControlName> entries = tables->names.first(tables->names.size() - 1);
        ASSERT_GE(entries.size(), tail.size());
        for (std::size_t i = 0; i < tail.size(); ++i) {
            const ControlName& entry = entries[entries.size() - tail.size() + i];
            EXPECT_EQ(tail[i].controlId, entry.controlId);
            EXPECT_STREQ(tail[i].name, entry.name);
        }

        // Every other entry names a label, a group box or a named outside control of the
        // dialog: labels by the prefix rule, the others "IDC_", the class name and their text
        // (the state pages' frames "IDC_FRAME_..."); and each of them has its entry.
        const bool statePage = name.starts_with(u"Page_alarm_state_");
        std::set<LONG> named;
        for (const ControlName& entry : entries.first(entries.size() - tail.size())) {
            const DialogItemTemplate* item = FindItem(*dialog, entry.controlId);
            ASSERT_NE(nullptr, item) << entry.name;
            ASSERT_TRUE(Nameable(*item)) << entry.name;
            EXPECT_TRUE(named.insert(entry.controlId).second) << entry.name;
            if (IsClass(item, WC_STATIC)) {
                EXPECT_EQ(NamePrefix(page) + UpperCase(item->text), entry.name);
            } else if (statePage) {
                EXPECT_TRUE(std::string_view(entry.name).starts_with("IDC_FRAME_FUNC")) << entry.name;
            } else {
                EXPECT_EQ("IDC_" + Narrow(name) + Narrow(item->text), entry.name);
            }
        }
        for (const DialogItemTemplate& item : dialog->items) {
            if (Nameable(item)) {
                EXPECT_EQ(1u, named.count(item.id)) << "item " << item.id << " unnamed";
            }
        }
    }
}

TEST_F(PageTablesTest, StateSummaryAndLimitPagesNameTheirFramesAndPlaceUnitsRightOfValues)
{
    const DialogTemplate* state = FindPageDialog(549);
    ASSERT_NE(nullptr, state);
    const PageTables* tables = FindPageTables(u"Page_alarm_state_1");
    ASSERT_NE(nullptr, tables);
    EXPECT_STREQ("IDC_FRAME_FUNC1_HI_HI_ALM", tables->names[0].name);
    EXPECT_EQ(6068, tables->names[0].controlId);
    EXPECT_STREQ("IDC_FRAME_FUNC1_LO_LO_ALM", tables->names[21].name);
    // The alarm value's unit static sits right of its edit field inside the same group box.
    for (auto [value, unit] : {std::pair{6083, 6082}, {6096, 6097}, {6109, 6110}, {6122, 6123}}) {
        const DialogItemTemplate* edit = FindItem(*state, value);
        const DialogItemTemplate* units = FindItem(*state, unit);
        ASSERT_TRUE(edit != nullptr && units != nullptr);
        EXPECT_EQ(edit->y, units->y);
        EXPECT_GT(units->x, edit->x + edit->cx);
    }
}

// Pixels of a template's dialog units ("MS Sans Serif" 8: 6 x 13 base units), then HIMETRIC
// at 96 pixels per inch.
LONG HimetricX(short units)
{
    return MulDiv(MulDiv(units, 6, 4), 2540, 96);
}
LONG HimetricY(short units)
{
    return MulDiv(MulDiv(units, 13, 8), 2540, 96);
}

// The height a control takes on the page: a combo box's template height is its list's.
short ShownHeight(const DialogItemTemplate& item)
{
    return IsClass(&item, WC_COMBOBOX) ? kLineHeight : item.cy;
}

bool Overlap(const DialogItemTemplate& a, const DialogItemTemplate& b)
{
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + ShownHeight(b) && b.y < a.y + ShownHeight(a);
}

bool Inside(const DialogItemTemplate& inner, const DialogItemTemplate& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + ShownHeight(inner) <= outer.y + outer.cy;
}

TEST_F(PageTablesTest, DialogsAreChildPagesWhoseControlsFitWithoutOverlap)
{
    for (const PageCatalogueRow& page : PageCatalogue()) {
        SCOPED_TRACE(Narrow(page.className));
        const DialogTemplate* dialog = FindPageDialog(page.dialogId);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(WS_CHILD | DS_SETFONT, dialog->style);
        EXPECT_EQ(nullptr, dialog->caption);
        EXPECT_EQ(8, dialog->pointSize);
        EXPECT_EQ(std::u16string(u"MS Sans Serif"), dialog->faceName);
        EXPECT_EQ(page.dialogWidth, dialog->cx);
        EXPECT_EQ(page.dialogHeight, dialog->cy);

        std::set<LONG> ids;
        for (const DialogItemTemplate& item : dialog->items) {
            SCOPED_TRACE("item " + std::to_string(item.id));
            EXPECT_TRUE(ids.insert(item.id).second);
            EXPECT_NE(0u, item.style & WS_CHILD);
            EXPECT_GE(item.x, 0);
            EXPECT_GE(item.y, 0);
            EXPECT_LE(item.x + item.cx, dialog->cx);
            EXPECT_LE(item.y + ShownHeight(item), dialog->cy);
        }
        for (std::size_t i = 0; i < dialog->items.size(); ++i)
            for (std::size_t j = i + 1; j < dialog->items.size(); ++j) {
                const DialogItemTemplate& a = dialog->items[i];
                const DialogItemTemplate& b = dialog->items[j];
                if (IsGroupBox(a) != IsGroupBox(b))
                    continue;  // a group box frames controls
                EXPECT_FALSE(Overlap(a, b)) << a.id << " and " << b.id;
            }
        // A control a group box touches lies wholly inside it.
        for (const DialogItemTemplate& box : dialog->items)
            if (IsGroupBox(box))
                for (const DialogItemTemplate& item : dialog->items)
                    if (!IsGroupBox(item) && Overlap(item, box)) {
                        EXPECT_TRUE(Inside(item, box)) << item.id << " across group box " << box.id;
                    }
    }
}

TEST_F(PageTablesTest, OutsideControlsStartFromTheirExtentInTheInitialisationData)
{
    int bitLists = 0, extents = 0, charts = 0;
    for (const PageCatalogueRow& page : PageCatalogue()) {
        SCOPED_TRACE(Narrow(page.className));
        const DialogTemplate* dialog = FindPageDialog(page.dialogId);
        ASSERT_NE(nullptr, dialog);
        for (const DialogItemTemplate& item : dialog->items) {
            const DialogInitEntry* init = nullptr;
            for (const DialogInitEntry& entry : dialog->initData)
                if (entry.controlId == item.id)
                    init = &entry;
            const bool bitList = IsClass(&item, kBitListClass);
            const bool extentOnly = IsClass(&item, kInformationGridClass) || IsClass(&item, kBarDisplayClass);
            if (IsClass(&item, kTrendChartClass)) {
                ++charts;
                ASSERT_NE(nullptr, init);
                EXPECT_EQ(WM_OCC_LOADFROMSTREAM, init->message);
                continue;
            }
            if (!bitList && !extentOnly)
                continue;
            ASSERT_NE(nullptr, init) << item.id;
            EXPECT_EQ(WM_OCC_LOADFROMSTREAM, init->message);
            const LONG cx = HimetricX(item.cx), cy = HimetricY(item.cy);
            if (bitList) {
                ++bitLists;
                const auto expected = BitListData(cx, cy);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), init->data.begin(), init->data.end()))
                    << item.id;
            } else {
                ++extents;
                const auto expected = ExtentData(cx, cy);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), init->data.begin(), init->data.end()));
            }
        }
        EXPECT_LE(dialog->initData.size(), dialog->items.size());
    }
    EXPECT_EQ(4 + 4 + 3 + 4 + 1, bitLists);  // summaries, general page, secondary values, reset
    EXPECT_EQ(12 + 2, extents);           // the information pages' grids, the output bars
    EXPECT_EQ(2, charts);
}

TEST(PageDialogItemsTest, BitListDataIsTheHeaderAndOneLongProperty)
{
    constexpr auto data = BitListData(5953, 2593);
    const BYTE expected[] = {0, 0, 0, 0, 0x10, 0x07, 0, 0, 0x41, 0x17, 0, 0, 0x21, 0x0A, 0, 0, 3, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(data.begin(), data.end(), std::begin(expected), std::end(expected)));
}

}  // namespace
}  // namespace k7140
