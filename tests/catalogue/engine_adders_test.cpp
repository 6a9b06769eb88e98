// The record adders: conversions, the flags they add, units, enumerations, addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_test_support.h"
#include "catalogue/record_adders.h"

namespace k7140 {
namespace {

using test::Bytes;
using test::Text;
using test::Texts;

// Checks the record adders, which turn argument structs into DataSet records. Each test fills an
// args struct, calls one Add function on a fresh DataSet and reads the stored record back. The
// number adders must OR flags onto the caller's stateFlags when a default or value falls outside a
// usable minimum..maximum, or does not fit the vartype. The text adders must convert a text to the
// record's type or mark the record. The enumeration adders keep list entries only up to the first
// empty one. The last test checks where unit ids, unit texts, relations, addresses and hooks land,
// and that a null DataSet is accepted.
TEST(RecordAddersTest, NumberFlagsFollowConversionAndRange)
{
    // One row per conversion. The record must end with stateFlags 0x31 with addedFlags ORed in;
    // for example, a default of 60 above the range 10..50 gives 0x31 | kFlagInvalid.
    struct Case {
        VARTYPE vartype;
        double minimum, maximum, defaultValue, value;
        DWORD addedFlags;
    };
    const Case cases[] = {
        {VT_UI1, 10, 50, 11, 11, 0},
        {VT_UI1, 10, 50, 60, 11, kFlagInvalid},        // default above the range
        {VT_UI1, 10, 50, 11, 9, kFlagInvalid},         // value below the range
        {VT_UI1, 50, 10, 60, 60, kFlagNotAvailable},   // broken range: no range check
        {VT_UI1, 0, 0, 200, 7, 0},                          // min == max: no range
        {VT_UI1, 0, 0, 300, 0, kFlagNotAvailable},     // 300 does not fit a byte
        {VT_R4, -40, 135, 0, 0, 0},
        {VT_BOOL, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DataSet dataSet;
        NumberParameterArgs args;
        args.id = 10;
        args.address = "vr(11)";
        args.name = "n";
        args.vartype = c.vartype;
        args.minimum = c.minimum;
        args.maximum = c.maximum;
        args.defaultValue = c.defaultValue;
        args.value = c.value;
        // A nonzero base shows that the adder ORs its flags onto the caller's flags rather than
        // replacing them.
        args.stateFlags = 0x31;
        AddNumberParameter(&dataSet, args);
        ASSERT_EQ(dataSet.Count(), 1);
        EXPECT_EQ(dataSet.At(0).stateFlags, 0x31u | c.addedFlags)
            << c.minimum << ".." << c.maximum << " default " << c.defaultValue << " value " << c.value;
        // The range bounds are stored converted to the record's vartype, whatever doubles were
        // passed.
        EXPECT_EQ(dataSet.At(0).minimum.vt, c.vartype);
    }
}

TEST(RecordAddersTest, TextsConvertToTheirTypeOrMarkTheRecord)
{
    // converts says whether the value text becomes the vartype; bytes is the array expected when
    // the vartype is a byte array.
    struct Case {
        VARTYPE vartype;
        const char* value;
        bool converts;
        std::vector<BYTE> bytes;
    };
    // Byte arrays are read as hex pairs of either case, so "0a94Ff" gives 0x0A 0x94 0xFF and an
    // empty text gives an empty array. An odd length or a non-hex digit fails.
    const Case cases[] = {
        {VT_ARRAY | VT_UI1, "00", true, {0x00}},
        {VT_ARRAY | VT_UI1, "", true, {}},
        {VT_ARRAY | VT_UI1, "0a94Ff", true, {0x0A, 0x94, 0xFF}},
        {VT_ARRAY | VT_UI1, "0", false, {}},
        {VT_ARRAY | VT_UI1, "0G", false, {}},
        {VT_BSTR, "Norvel", true, {}},
        {VT_UI2, "2457", true, {}},
        {VT_UI1, "abc", false, {}},
        {VT_UI2, "", true, {}},  // an empty text is 0 for a number
    };
    for (const Case& c : cases) {
        DataSet dataSet;
        TextParameterWithUnitIdArgs args;
        args.id = 303;
        args.address = "drb(0,1)i(0)l(1)vs(302,1)";
        args.name = "t";
        args.vartype = c.vartype;
        args.defaultValue = args.value = c.value;
        // Only the non-array rows fill minimum and maximum, each with the value text itself.
        if (c.vartype != (VT_ARRAY | VT_UI1))
            args.minimum = args.maximum = c.value;
        args.stateFlags = 0x50;
        AddTextParameterWithUnitId(&dataSet, args);
        const ParameterRecord& record = dataSet.At(0);
        // A text that fails to convert adds kFlagNotAvailable to 0x50; it does not replace it.
        EXPECT_EQ(record.stateFlags, c.converts ? 0x50u : 0x50u | kFlagNotAvailable) << c.value;
        if (c.vartype == (VT_ARRAY | VT_UI1)) {
            // A failed byte-array conversion leaves the value VT_EMPTY rather than a partial
            // array.
            EXPECT_EQ(record.value.vt, c.converts ? VARTYPE(VT_ARRAY | VT_UI1) : VARTYPE(VT_EMPTY)) << c.value;
            EXPECT_EQ(Bytes(record.value), c.bytes) << c.value;
        } else {
            // A value left empty is converted by the record as Windows converts VT_EMPTY: to 0.
            EXPECT_EQ(record.value.vt, c.vartype) << c.value;
        }
        // This adder takes a unit id, but none was set, so the unit field stays empty.
        EXPECT_EQ(record.unit.vt, VT_EMPTY);
    }
}

TEST(RecordAddersTest, EnumerationsTakeTheirListUpToTheFirstEmptyEntry)
{
    // The empty third entry ends the list, so "1003;°R" is never stored. For the same reason
    // kEmptyFirst yields no list at all.
    static constexpr std::string_view kList[] = {"1001;°C", "1002;°F", "", "1003;°R"};
    static constexpr std::string_view kEmptyFirst[] = {"", "1;x"};
    DataSet dataSet;
    EnumParameterArgs args;
    args.id = 420;
    args.address = "vr(421)w(422)";
    args.name = "trans1_PRIMARY_VALUE_UNIT";
    args.vartype = VT_UI2;
    args.enumeration = kList;
    args.defaultValue = args.value = 1001;
    args.stateFlags = 0x31;
    AddEnumParameter(&dataSet, args);
    args.id = 421;
    args.enumeration = kEmptyFirst;
    AddEnumParameter(&dataSet, args);
    args.id = 422;
    args.enumeration = {};
    // 2147483648 is one above the largest LONG but fits VT_UI4, so the third record shows the
    // value kept as unsigned 32-bit.
    args.defaultValue = args.value = 2147483648u;
    args.vartype = VT_UI4;
    AddEnumParameter(&dataSet, args);

    const ParameterRecord& units = dataSet.At(0);
    // The entries are stored as UTF-16 texts, with the degree sign as U+00B0.
    EXPECT_EQ(Texts(units.enumTexts), (std::vector<std::u16string>{u"1001;\u00B0C", u"1002;\u00B0F"}));
    EXPECT_EQ(units.value.vt, VT_UI2);
    EXPECT_EQ(units.value.uiVal, 1001);
    EXPECT_EQ(units.minimum.vt, VT_UI2);  // empty, converted to the type: 0
    EXPECT_EQ(units.maximum.uiVal, 0);
    // No flags are added here, even though minimum and maximum are both left at 0.
    EXPECT_EQ(units.stateFlags, 0x31u);
    EXPECT_EQ(units.relation.vt, VT_EMPTY);
    // A list whose first entry is empty leaves enumTexts VT_EMPTY, just as an empty list would.
    EXPECT_EQ(dataSet.At(1).enumTexts.vt, VT_EMPTY);
    EXPECT_EQ(dataSet.At(2).value.ulVal, 2147483648u);
}

TEST(RecordAddersTest, UnitsRelationsAddressesAndHooksBecomeFields)
{
    DataSet dataSet;
    std::vector<std::u16string> reports;
    // Collects anything the adders report; the test ends by requiring that nothing was reported.
    const CatalogueReporter report = [&](const std::u16string& text) { reports.push_back(text); };

    NumberParameterWithUnitIdArgs withUnitId;
    withUnitId.id = 417;
    withUnitId.address = "vr(418)";
    withUnitId.vartype = VT_R4;
    // A numeric unit is stored as a VT_UI4 id (420 here), while the text unit below is stored as a
    // text.
    withUnitId.unit = 420;
    withUnitId.relation = "relation(16,480)";
    AddNumberParameterWithUnitId(&dataSet, withUnitId, report);

    NumberParameterArgs withText;
    withText.id = 480;
    withText.vartype = VT_R4;
    withText.unit = "ohm";
    AddNumberParameter(&dataSet, withText, report);

    InternalNumberParameterArgs internal;
    internal.kind = kKindInternal;
    internal.id = 3;
    // kNoAddress becomes the VT_UI4 0xFFFFFFFF checked below, not a text.
    internal.address = kNoAddress;
    internal.vartype = VT_UI1;
    internal.maximum = 126;
    internal.hooks.afterStore = [](IParameterAccess2*, ULONG) -> HRESULT { return S_OK; };
    AddInternalNumberParameter(&dataSet, internal, report);

    // A null DataSet must be accepted: the record is built and discarded, so the count below stays
    // 3.
    AddInternalNumberParameter(nullptr, internal, report);  // built and dropped

    ASSERT_EQ(dataSet.Count(), 3);
    const ParameterRecord& carried = *dataSet.Find(417);
    EXPECT_EQ(carried.unit.vt, VT_UI4);
    EXPECT_EQ(carried.unit.ulVal, 420u);
    EXPECT_EQ(Text(carried.relation), u"relation(16,480)");
    EXPECT_EQ(Text(carried.address), u"vr(418)");
    EXPECT_EQ(Text(dataSet.Find(480)->unit), u"ohm");
    // withText never set an address, yet the field is a VT_BSTR, unlike the record given
    // kNoAddress.
    EXPECT_EQ(dataSet.Find(480)->address.vt, VT_BSTR);  // an empty address text stays a text

    const ParameterRecord& station = *dataSet.Find(3);
    EXPECT_EQ(station.address.vt, VT_UI4);
    EXPECT_EQ(station.address.ulVal, 0xFFFFFFFFu);
    EXPECT_EQ(station.unit.vt, VT_EMPTY);
    // Only the hook set in the args is stored; beforeStore stays null.
    EXPECT_NE(station.hooks.afterStore, nullptr);
    EXPECT_EQ(station.hooks.beforeStore, nullptr);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace k7140
