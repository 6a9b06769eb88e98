// The Parameter Map: the masked state update, the lookup by parameter id, and the instance
// copies a page makes of its class's table.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pageframework/parameter_map.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/string_resources.h"

namespace k7140 {
namespace {

ParameterMapRow Row(LONG id, const char* label, LONG flags = 0x01, LONG mask = -1)
{
    return ParameterMapRow(id, label, 0, 100, "%s", flags, 0, nullptr, nullptr, 0, mask, 0, 0);
}

TEST(ParameterMap, TerminatorIsTheDefaultRow)
{
    const ParameterMapRow row;
    EXPECT_EQ(-1, row.parameterId);
    EXPECT_EQ(nullptr, row.label);
    EXPECT_EQ(nullptr, row.format);
    EXPECT_EQ(0x71, row.stateFlags);
    EXPECT_EQ(0x80000000u, row.colourWord);
    EXPECT_EQ(-1, row.settableMask);
    EXPECT_EQ(VT_EMPTY, row.enumerationTexts.vt);
    EXPECT_TRUE(row.IsTerminator());
}

// new = (mask AND update) OR (NOT mask AND old)
TEST(ParameterMap, MaskedStateUpdate)
{
    struct Case {
        LONG mask;
        LONG old;
        LONG update;
        LONG expected;
    };
    const Case cases[] = {
        {-1, 0x01, 0x00, 0x00},                          // the whole word is taken
        {-1, 0x00, static_cast<LONG>(0x8000031D), static_cast<LONG>(0x8000031D)},  // mirrored bits too
        {-2, 0x00, 0x0F, 0x0E},                          // display-only: never editable
        {-2, 0x01, 0x00, 0x01},                          // ... and never loses what the table gave it
        {-2, 0x00, 0x8F, 0x8E},                          // the parked bit is settable
        {0x06, 0x31, 0x0F, 0x37},                        // only modified and invalid
    };
    for (const Case& c : cases) {
        ParameterMapRow row = Row(1, "", c.old, c.mask);
        row.UpdateState(c.update);
        EXPECT_EQ(c.expected, row.stateFlags) << "mask " << c.mask << " update " << c.update;
    }
}

TEST(ParameterMap, FindTakesTheFirstRowAndStopsAtTheTerminator)
{
    const std::vector<ParameterMapRow> rows = {Row(5, "a"), Row(7, ""), Row(5, "b"), ParameterMapRow(), Row(9, "after")};
    struct Case {
        LONG id;
        LONG expected;
    };
    const Case cases[] = {
        {5, 0},    // duplicates: the lower index
        {7, 1},    // a row whose label is "" is a row
        {9, -1},   // rows after the terminator are not the map's
        {-1, -1},  // the terminator's own id finds nothing
        {8, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FindParameterMapRow(rows, c.id)) << c.id;
    EXPECT_EQ(-1, FindParameterMapRow({}, 5));
    EXPECT_EQ(3, CountParameterMapRows(rows));
}

TEST(ParameterMap, InstanceCopyHasTheRowsAndATerminator)
{
    const std::vector<ParameterMapRow> table = {Row(5, "a"), Row(6, "b"), ParameterMapRow()};
    ParameterMapCopy copy;
    ASSERT_EQ(S_OK, ParameterMapCopy::Make(table, &copy));
    EXPECT_EQ(2, copy.Count());
    EXPECT_TRUE(copy.Data()[2].IsTerminator());
    EXPECT_TRUE(copy.ValidRow(1));
    EXPECT_FALSE(copy.ValidRow(2));
    EXPECT_FALSE(copy.ValidRow(-1));

    ParameterMapCopy empty;
    ASSERT_EQ(S_OK, ParameterMapCopy::Make(std::vector<ParameterMapRow>{ParameterMapRow()}, &empty));
    EXPECT_EQ(0, empty.Count());
    EXPECT_EQ(-1, FindParameterMapRow(empty.Rows(), 5));
}

// A copy owns what its row owned (a loaded label, the enumeration texts) and keeps it when
// the table goes; a constant label is shared.
TEST(ParameterMap, CopiesAreIndependentOfTheirTable)
{
    static const int marker = 0;
    auto* resources = reinterpret_cast<HINSTANCE>(const_cast<int*>(&marker));
    static constexpr StringTableEntry strings[] = {{77, u"Loaded"}};
    RegisterStringTable(resources, strings);

    const char* constant = "Constant";
    auto table = std::make_unique<std::vector<ParameterMapRow>>();
    table->emplace_back(1, constant, 0, 10, "%s", 1, 0, nullptr, nullptr, 0, -1, 0, 0);
    table->emplace_back(2, constant, 77, 11, "%s", 1, 0, nullptr, nullptr, 0, -1, 0, 0, resources);
    table->emplace_back(3, constant, 78, 12, "%s", 1, 0, nullptr, nullptr, 0, -1, 0, 0, resources);  // no such string
    table->emplace_back();
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 1);
    LONG index = 0;
    BSTR entry = SysAllocString(u"1;One");
    SafeArrayPutElement(texts, &index, entry);
    SysFreeString(entry);
    (*table)[0].enumerationTexts.vt = VT_ARRAY | VT_BSTR;
    (*table)[0].enumerationTexts.parray = texts;
    (*table)[0].valueKind = 1;

    EXPECT_STREQ("Loaded", (*table)[1].label);
    EXPECT_TRUE((*table)[1].OwnsLabel());
    EXPECT_EQ(constant, (*table)[2].label);
    EXPECT_FALSE((*table)[2].OwnsLabel());

    ParameterMapCopy first;
    ParameterMapCopy second;
    ASSERT_EQ(S_OK, ParameterMapCopy::Make(*table, &first));
    ASSERT_EQ(S_OK, ParameterMapCopy::Make(*table, &second));
    table.reset();

    EXPECT_EQ(constant, first[0].label);
    EXPECT_STREQ("Loaded", first[1].label);
    EXPECT_NE(first[1].label, second[1].label);
    EXPECT_EQ(1, first[0].valueKind);
    ASSERT_EQ(VT_ARRAY | VT_BSTR, first[0].enumerationTexts.vt);
    EXPECT_NE(first[0].enumerationTexts.parray, second[0].enumerationTexts.parray);

    first[0].UpdateState(0x06);
    first[1].unitLabelControlId = 99;
    EXPECT_EQ(1, second[0].stateFlags);
    EXPECT_EQ(0, second[1].unitLabelControlId);
    UnregisterStringTable(resources);
}

}  // namespace
}  // namespace k7140
