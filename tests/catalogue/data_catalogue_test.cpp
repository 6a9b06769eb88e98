// The complete catalogue as a new DTM holds it, held against the device's tables: the
// records of each place in catalogue order, what is not saved and what is exported, the
// lists naming records of the right kind, sample records field by field, and texts
// outside ASCII arriving as their UTF-16 characters.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue_build.h"
#include "catalogue/catalogue_test_support.h"
#include "catalogue/manufacturer_id.h"
#include "catalogue/transfer_lists.h"

namespace k7140 {
namespace {

using test::Text;
using test::Texts;
using test::U;

using DataCatalogueTest = test::BuiltCatalogueTest;

TEST_F(DataCatalogueTest, HoldsTheIdsOfEveryPlaceInCatalogueOrder)
{
    ASSERT_EQ(Catalogue().Count(), 911);
    EXPECT_TRUE(Reports().empty());

    // The catalogue order written out: ids 1-3, 101-103 and 200-1104, placed as a new DTM
    // holds them.
    std::vector<LONG> expected = {1, 3, 2, 101, 102, 103};
    auto run = [&](LONG first, LONG last) {
        for (LONG id = first; id <= last; ++id) {
            expected.push_back(id);
        }
    };
    run(200, 301);  // polynomial coefficients, then the calibration dates
    run(302, 380);  // physical block
    run(381, 528);  // transducer block 1 with the second sensor's calibration records
    for (LONG value = 529; value <= 531; ++value) {
        run(1064 + 2 * (value - 529), 1065 + 2 * (value - 529));
        run(value, value);
    }
    run(1070, 1071);
    run(532, 552);
    run(553, 825);  // transducer block 2
    for (LONG shift : {0, 118}) {  // the analog input blocks
        const LONG extra = shift == 0 ? 1072 : 1075;
        run(826 + shift, 872 + shift);
        run(extra, extra);
        run(873 + shift, 875 + shift);
        run(extra + 1, extra + 1);
        run(876 + shift, 883 + shift);
        run(extra + 2, extra + 2);
        run(884 + shift, 943 + shift);
    }
    run(1062, 1063);
    run(1078, 1104);

    std::vector<LONG> ids;
    for (const ParameterRecord& record : Catalogue().Records()) {
        ids.push_back(record.id);
    }
    EXPECT_EQ(ids, expected);

    std::set<LONG> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), 911u);
    std::set<LONG> all = {1, 2, 3, 101, 102, 103};
    for (LONG id = 200; id <= 1104; ++id) {
        all.insert(id);
    }
    EXPECT_EQ(unique, all);
}

TEST_F(DataCatalogueTest, CountsPerPlace)
{
    struct Place {
        const char* what;
        LONG firstIndex, lastIndex;  // catalogue indexes, 0-based
        int parameters, reads, writes;
    };
    const Place places[] = {
        {"internal", 0, 5, 6, 0, 0},
        {"polynomials", 6, 91, 64, 11, 11},
        {"calibration dates", 92, 107, 12, 2, 2},
        {"physical", 108, 186, 43, 25, 11},
        {"transducer 1", 187, 366, 80, 60, 40},
        {"transducer 2", 367, 639, 137, 71, 65},
        {"analog input 1", 640, 760, 74, 28, 19},
        {"analog input 2", 761, 881, 74, 28, 19},
        {"chart settings", 882, 883, 2, 0, 0},
        {"group titles", 884, 909, 0, 0, 0},
        {"online view open", 910, 910, 1, 0, 0},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        int parameters = 0, reads = 0, writes = 0;
        for (LONG i = p.firstIndex; i <= p.lastIndex; ++i) {
            const ParameterRecord& record = Catalogue().At(i);
            if (record.stateFlags == 0x50) {
                ++reads;
            } else if (record.stateFlags == 0x61) {
                ++writes;
            } else if (record.stateFlags != 0x80000000) {
                ++parameters;
            }
        }
        EXPECT_EQ(parameters, p.parameters);
        EXPECT_EQ(reads, p.reads);
        EXPECT_EQ(writes, p.writes);
    }

    // By block, told by the block prefix of the names: 9 internal records, 26 group
    // titles, then 79, 196, 359, 121 and 121 records of the five blocks.
    std::map<std::string, int> byBlock;
    for (const ParameterRecord& record : Catalogue().Records()) {
        std::string name(record.Name().begin(), record.Name().end());
        if (record.stateFlags == 0x80000000) {
            ++byBlock["titles"];
        } else if (record.kind == kKindInternal) {
            ++byBlock["internal"];
        } else {
            for (const char* prefix : {"phys_", "trans1_", "trans2_", "func1_", "func2_"}) {
                if (name.find(prefix) != std::string::npos) {
                    ++byBlock[prefix];
                }
            }
        }
    }
    EXPECT_EQ(byBlock, (std::map<std::string, int>{{"internal", 9}, {"titles", 26}, {"phys_", 79}, {"trans1_", 196},
                                                    {"trans2_", 359}, {"func1_", 121}, {"func2_", 121}}));
}

TEST_F(DataCatalogueTest, RecordsNotSavedAndRecordsExported)
{
    std::set<LONG> notSaved;
    int exported = 0;
    for (const ParameterRecord& record : Catalogue().Records()) {
        if (record.savedWithDataSet == 0) {
            notSaved.insert(record.id);
        }
        exported += record.exportKind == 1;
        EXPECT_TRUE(record.exportKind == 0 || record.exportKind == 1) << record.id;
    }
    EXPECT_EQ(notSaved.size(), 124u);
    EXPECT_EQ(exported, 484 + 2);
    // A sample of every class the catalogue leaves out of the saved data set.
    for (LONG id : {101, 1104, 329, 331, 332, 348, 350, 352, 363, 364, 365, 330, 349, 351, 409, 417, 419, 423, 445,
                    469, 504, 506, 541, 542, 580, 581, 853, 857, 858, 868, 869, 908, 909, 935, 1027, 1053}) {
        EXPECT_TRUE(notSaved.contains(id)) << id;
    }
    for (LONG id : {1, 317, 342, 360, 361, 362, 420, 499, 500, 862, 863, 936, 937}) {
        EXPECT_FALSE(notSaved.contains(id)) << id;
    }
}

TEST_F(DataCatalogueTest, ListsNameRecordsOfTheRightKind)
{
    auto isRead = [](ULONG id) {
        const ParameterRecord* r = Catalogue().Find(static_cast<LONG>(id));
        return r != nullptr && r->stateFlags == 0x50 && r->Name().starts_with(u"___R_read_");
    };
    auto isWrite = [](ULONG id) {
        const ParameterRecord* r = Catalogue().Find(static_cast<LONG>(id));
        return r != nullptr && r->stateFlags == 0x61 && r->Name().starts_with(u"___W_write_");
    };
    for (ULONG id : kReadList) {
        EXPECT_TRUE(isRead(id)) << id;
    }
    for (ULONG id : kOnlineUploadList) {
        EXPECT_TRUE(isRead(id)) << id;
    }
    for (ULONG id : kWriteList) {
        EXPECT_TRUE(isWrite(id)) << id;
    }
    for (ULONG id : kUnitParameters) {
        EXPECT_EQ(Record(static_cast<LONG>(id)).valueKind, kValueEnumeration) << id;
    }
    EXPECT_EQ(Text(Record(590).address), u"drb(1,2)i(8)l(20)vs(589,20)");
}

TEST_F(DataCatalogueTest, SampleRecordsFieldByField)
{
    struct Sample {
        LONG id;
        const char* name;
        const char16_t* address;
        DWORD flags;
        LONG saved;
    };
    const Sample samples[] = {
        {200, "trans2_CUSTOM_POLY_TC1_OHM", u"vr(201)w(202)", 0x31, 1},
        {201, "___R_read_trans2_CUSTOM_TC_POLY_1", u"drb(1,2)i(13)l(24)vs(200,4,215,4,220,4,228,4,234,4,240,4)", 0x50, 1},
        {227, "___W_write_trans2_CUSTOM_TC_RJ_POLY", u"dwb(1,2)i(18)l(16)vs(225,4,233,4,239,4,245,4)", 0x61, 1},
        {287, "___R_read_trans1_SENSOR_CAL_DATE_1", u"drb(1,1)i(76)l(7)vs(286,2,289,1,290,1,291,1,292,1,293,1)", 0x50, 1},
        {302, "phys_BLK_RESERVE", u"vr(303)", 0x10, 1},
        {345, "___R_read_phys_DEVICE_ID", u"drb(0,1)i(11)l(16)vs(344,16)", 0x50, 1},
        {365, "___W_write_phys_FACTORY_RESET", u"dwb(0,1)i(19)l(2)vs(363,2)", 0x61, 0},
        {380, "___W_write_phys_IDENT_NUMBER", u"dwb(0,1)i(24)l(1)vs(378,1)", 0x61, 1},
        {417, "trans1_PRIMARY_VALUE", u"vr(418)", 0x10, 0},
        {420, "trans1_PRIMARY_VALUE_UNIT", u"vr(421)w(422)", 0x31, 1},
        {529, "trans1_CAL_ACTUAL_LO_2", u"vr(1066)w(1067)", 0x31, 1},
        {1067, "___W_write_trans1_CAL_ACTUAL_LO_2", u"dwb(1,1)i(79)l(4)vs(529,4)", 0x61, 1},
        {626, "trans2_TAB_X1", u"vr(627)w(628)", 0x31, 1},
        {824, "___W_write_trans2_TAB_X_Y_VALUE50", u"dwb(1,2)i(81)l(8)vs(822,4,825,4)", 0x61, 1},
        {874, "func1_OUTPUT_SCALE_LOWER_VALUE", u"vr(875)w(1073)", 0x31, 1},
        {1073, "___W_write_func1_OUTPUT_SCALE_VALUE", u"dwb(2,1)i(12)l(11)vs(876,4,874,4,877,2,878,1)", 0x61, 1},
        {1075, "___W_write_func2_PV_SCALE", u"dwb(2,2)i(11)l(8)vs(989,4,991,4)", 0x61, 1},
        {1055, "___R_read_func2_SIMULATE", u"drb(2,2)i(34)l(6)vs(1057,1,1054,4,1058,1)", 0x50, 1},
        {1059, "func2_OUTPUT_UNIT_TEXT", u"vr(1060)w(1061)", 0x31, 1},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.id);
        const ParameterRecord& record = Record(s.id);
        EXPECT_EQ(record.kind, kKindDevice);
        EXPECT_EQ(record.Name(), U(s.name));
        EXPECT_EQ(Text(record.address), s.address);
        EXPECT_EQ(record.stateFlags, s.flags);
        EXPECT_EQ(record.savedWithDataSet, s.saved);
    }

    EXPECT_EQ(Record(342).value.vt, VT_UI2);
    EXPECT_EQ(Record(342).value.uiVal, kNorvelManufacturerId);
    EXPECT_EQ(Record(342).defaultValue.uiVal, kNorvelManufacturerId);
    EXPECT_EQ(Texts(Record(342).enumTexts)[kNorvelManufacturerId - 1], u"42;Norvel");
    EXPECT_EQ(Text(Record(317).value), u"Norvel");
    EXPECT_EQ(Text(Record(317).minimum), u"32");
    EXPECT_EQ(Text(Record(589).value), u"Linear TC; No RJ");
    EXPECT_EQ(Record(474).minimum.fltVal, -40.0f);
    EXPECT_EQ(Record(474).maximum.fltVal, 135.0f);
    EXPECT_EQ(Record(474).unit.vt, VT_UI4);
    EXPECT_EQ(Record(474).unit.ulVal, 420u);
    EXPECT_EQ(Record(1011).unit.ulVal, 995u);
    EXPECT_EQ(Record(1000).value.uiVal, 283);
    EXPECT_EQ(Record(882).value.uiVal, 281);
    EXPECT_EQ(Record(666).value.fltVal, 10000.0f);
    EXPECT_EQ(Record(670).value.fltVal, 0.0f);
    EXPECT_EQ(Record(855).valueKind, kValueBitEnumeration);
    EXPECT_EQ(Record(855).value.bVal, 136);
    EXPECT_EQ(Text(Record(477).relation), u"relation(16,480)");
    EXPECT_EQ(Text(Record(968).relation), u"relation(2,986,2,988,2,989,2,991,2,992,2,994,2,995,2,996,2,1000)");
    EXPECT_EQ(Texts(Record(995).enumTexts).size(), 521u);
    EXPECT_EQ(Texts(Record(419).enumTexts).size(), 100u);
}

TEST_F(DataCatalogueTest, TextsOutsideAsciiArriveAsTheirUtf16Characters)
{
    const std::vector<std::u16string> units = Texts(Record(420).enumTexts);
    ASSERT_EQ(units.size(), 10u);
    ASSERT_EQ(units[7], u"1001;\u00B0C");
    const std::u16string degrees = units[7].substr(5);
    ASSERT_EQ(degrees.size(), 2u);
    EXPECT_EQ(degrees[0], 0x00B0);
    EXPECT_EQ(degrees[1], 0x0043);
    EXPECT_EQ(units[2], u"1244;\u00B5V");
    EXPECT_EQ(Text(Record(200).unit), u"\u00B5V");
    EXPECT_EQ(Text(Record(598).unit), u"\u00B0C");
    EXPECT_EQ(Texts(Record(877).enumTexts)[1], u"1001;\u00B0C");
}

}  // namespace
}  // namespace k7140
