// The catalogue's block tables and lists held against the device's tables: shapes,
// record layouts, list contents and a sample of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "catalogue/catalogue_rows.h"
#include "catalogue/enumeration_lists.h"
#include "catalogue/manufacturer_id.h"
#include "catalogue/transfer_lists.h"

namespace k7140 {
namespace {

struct BlockCase {
    const char* name;
    BlockTable (*table)();
    std::size_t parameters;
    std::size_t readRecords;
    std::size_t writeRecords;
    std::size_t records;  // all of the block's records in the catalogue
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

const BlockCase kBlocks[] = {
    {"physical", PhysicalBlockTable, 43, 25, 11, 79},
    {"transducer1", Transducer1BlockTable, 92, 62, 42, 196},
    {"transducer2", Transducer2BlockTable, 201, 82, 76, 359},
    {"analogInput1", AnalogInput1BlockTable, 74, 28, 19, 121},
    {"analogInput2", AnalogInput2BlockTable, 74, 28, 19, 121},
};

std::size_t WriteCount(const BlockTable& block)
{
    return static_cast<std::size_t>(std::count_if(block.records.begin(), block.records.end(),
                                                  [](const TransferRecordRow& r) { return r.writeId != kNoWriteRecord; }));
}

std::vector<LONG> OrderIds(const BlockTable& block)
{
    std::vector<LONG> ids;
    for (const IdRun& run : block.order) {
        for (LONG id = run.first; id <= run.last; ++id) {
            ids.push_back(id);
        }
    }
    return ids;
}

const ParameterRow* FindParameter(LONG id)
{
    for (const BlockCase& c : kBlocks) {
        for (const ParameterRow& row : c.table().parameters) {
            if (row.id == id) {
                return &row;
            }
        }
    }
    return nullptr;
}

const TransferRecordRow* FindRecord(LONG readId, BlockTable* owner = nullptr)
{
    for (const BlockCase& c : kBlocks) {
        const BlockTable block = c.table();
        for (const TransferRecordRow& row : block.records) {
            if (row.readId == readId) {
                if (owner != nullptr) {
                    *owner = block;
                }
                return &row;
            }
        }
    }
    return nullptr;
}

const TransferRecordRow* FindRecordByWriteId(LONG writeId)
{
    for (const BlockCase& c : kBlocks) {
        for (const TransferRecordRow& row : c.table().records) {
            if (row.writeId == writeId) {
                return &row;
            }
        }
    }
    return nullptr;
}

LONG TypeBytes(const ParameterRow& row)
{
    switch (row.type) {
        case VT_UI1: return 1;
        case VT_UI2: return 2;
        case VT_UI4:
        case VT_R4: return 4;
        case VT_BSTR: return static_cast<LONG>(row.range.length);
        default: return -1;
    }
}

class BlockTableTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockTableTest, HasTheCountsOfTheDevicesBlock)
{
    const BlockCase& c = GetParam();
    const BlockTable block = c.table();
    EXPECT_EQ(block.parameters.size(), c.parameters);
    EXPECT_EQ(block.records.size(), c.readRecords);
    EXPECT_EQ(WriteCount(block), c.writeRecords);
    EXPECT_EQ(c.parameters + c.readRecords + c.writeRecords, c.records);
}

TEST_P(BlockTableTest, OrderNamesEveryRecordOfTheBlockOnce)
{
    const BlockTable block = GetParam().table();
    std::vector<LONG> expected;
    for (const ParameterRow& row : block.parameters) {
        expected.push_back(row.id);
    }
    for (const TransferRecordRow& row : block.records) {
        expected.push_back(row.readId);
        if (row.writeId != kNoWriteRecord) {
            expected.push_back(row.writeId);
        }
    }
    const std::vector<LONG> order = OrderIds(block);
    std::sort(expected.begin(), expected.end());
    std::vector<LONG> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
}

TEST_P(BlockTableTest, RecordLengthsAndElementSizesMatchTheParameters)
{
    const BlockTable block = GetParam().table();
    std::map<LONG, const ParameterRow*> parameters;
    for (const ParameterRow& row : block.parameters) {
        parameters[row.id] = &row;
    }
    for (const TransferRecordRow& record : block.records) {
        LONG sum = 0;
        for (const ElementEntry& element : record.elements) {
            sum += element.bytes;
            ASSERT_TRUE(parameters.contains(element.id)) << record.readName << " element " << element.id;
            EXPECT_EQ(TypeBytes(*parameters[element.id]), element.bytes) << record.readName << " element " << element.id;
        }
        EXPECT_EQ(record.length, sum) << record.readName;
    }
}

TEST_P(BlockTableTest, EveryParameterTravelsInExactlyOneRecord)
{
    const BlockTable block = GetParam().table();
    std::map<LONG, int> carried;
    for (const TransferRecordRow& record : block.records) {
        for (const ElementEntry& element : record.elements) {
            ++carried[element.id];
        }
    }
    for (const ParameterRow& row : block.parameters) {
        EXPECT_EQ(carried[row.id], 1) << row.name;
    }
}

TEST_P(BlockTableTest, NamesCarryTheBlockPrefix)
{
    const BlockTable block = GetParam().table();
    const std::string prefix = std::string(block.parameters.front().name.substr(0, block.parameters.front().name.find('_') + 1));
    for (const ParameterRow& row : block.parameters) {
        EXPECT_TRUE(row.name.starts_with(prefix)) << row.name;
    }
    for (const TransferRecordRow& record : block.records) {
        EXPECT_TRUE(record.readName.starts_with("___R_read_" + prefix)) << record.readName;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockTableTest, ::testing::ValuesIn(kBlocks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogueBlocks, StateFlagClassesSavedMarksRelationsAndHooks)
{
    int readWrite = 0, readOnly = 0, notSavedParameters = 0, relations = 0, hooks = 0;
    int notSavedReads = 0, notSavedWrites = 0;
    for (const BlockCase& c : kBlocks) {
        const BlockTable block = c.table();
        for (const ParameterRow& row : block.parameters) {
            const bool writable = row.access == kReadWrite || row.access == kReadWriteNotSaved;
            (writable ? readWrite : readOnly)++;
            notSavedParameters += row.access == kReadNotSaved || row.access == kReadWriteNotSaved;
            relations += !row.relation.empty();
            hooks += row.afterStore != AfterStoreRule::kNone;
        }
        for (const TransferRecordRow& record : block.records) {
            notSavedReads += record.readSaved == kNotSaved;
            notSavedWrites += record.writeId != kNoWriteRecord && record.writeSaved == kNotSaved;
        }
    }
    // 0x31 and 0x10 hold one DTM-internal chart setting each besides these.
    EXPECT_EQ(readWrite, 298);
    EXPECT_EQ(readOnly, 186);
    EXPECT_EQ(notSavedReads, 29);
    EXPECT_EQ(notSavedWrites, 1);
    // 124 records are not saved: these, busConfiguration and OnlineParamIsOpen.
    EXPECT_EQ(notSavedParameters + notSavedReads + notSavedWrites + 2, 124);
    EXPECT_EQ(relations, 16);
    EXPECT_EQ(hooks, 5);
}

TEST(CatalogueBlocks, IdsAreUniqueAcrossBlocks)
{
    std::set<LONG> ids;
    std::size_t count = 0;
    for (const BlockCase& c : kBlocks) {
        for (LONG id : OrderIds(c.table())) {
            ids.insert(id);
            ++count;
        }
    }
    EXPECT_EQ(ids.size(), count);
    EXPECT_EQ(count, 79u + 196 + 359 + 121 + 121);
}

// ------------------------------------------------------------------ sample rows

struct ParameterSample {
    LONG id;
    const char* name;
    VARTYPE type;
    Access access;
    std::size_t listSize;  // 0: no list
    USHORT kind;
    double number;
    const char* text;  // null: numeric default
    double minimum, maximum;
    UINT length;
    LONG unitId;
    const char* unitText;
};

const ParameterSample kParameterSamples[] = {
    {302, "phys_BLK_RESERVE", VT_UI1, kRead, 1, kValueEnumeration, 250, nullptr, 0, 0, 0, 0, nullptr},
    {317, "phys_TAG_DESCRIPTION", VT_BSTR, kReadWrite, 0, kValuePlain, 0, "Norvel", 0, 0, 32, 0, nullptr},
    {331, "phys_PERMITTED_MODE", VT_UI1, kReadNotSaved, 1, kValueBitEnumeration, 8, nullptr, 0, 0, 0, 0, nullptr},
    {332, "phys_NORMAL_MODE", VT_UI1, kReadNotSaved, 5, kValueEnumeration, 8, nullptr, 0, 0, 0, 0, nullptr},
    {342, "phys_DEVICE_MAN_ID", VT_UI2, kRead, 117, kValueEnumeration, kNorvelManufacturerId, nullptr, 0, 0, 0, 0, nullptr},
    {348, "phys_DIAGNOSIS", VT_UI4, kReadNotSaved, 17, kValueBitEnumeration, 0, nullptr, 0, 0, 0, 0, nullptr},
    {360, "phys_WRITE_LOCKING", VT_UI2, kReadWrite, 2, kValueEnumeration, 2457, nullptr, 0, 0, 0, 0, nullptr},
    {363, "phys_FACTORY_RESET", VT_UI2, kReadWriteNotSaved, 4, kValueEnumeration, 0, nullptr, 0, 0, 0, 0, nullptr},
    {378, "phys_IDENT_NUMBER", VT_UI1, kReadWrite, 2, kValueEnumeration, 1, nullptr, 0, 0, 0, 0, nullptr},
    {286, "trans1_SENSOR1_CAL_DATE_INDEX1", VT_UI2, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 59999, 0, 0, nullptr},
    {293, "trans1_SENSOR1_CAL_DATE_INDEX6", VT_UI1, kReadWrite, 0, kValuePlain, 103, nullptr, 103, 204, 0, 0, nullptr},
    {381, "trans1_BLK_RESERVE", VT_UI1, kRead, 1, kValueEnumeration, 250, nullptr, 0, 0, 0, 0, nullptr},
    {417, "trans1_PRIMARY_VALUE", VT_R4, kReadNotSaved, 0, kValuePlain, 0, nullptr, 0, 0, 0, 420, nullptr},
    {420, "trans1_PRIMARY_VALUE_UNIT", VT_UI2, kReadWrite, 10, kValueEnumeration, 1001, nullptr, 0, 0, 0, 0, nullptr},
    {432, "trans1_LIN_TYPE_1", VT_UI1, kReadWrite, 34, kValueEnumeration, 102, nullptr, 0, 0, 0, 0, nullptr},
    {443, "trans1_LOWER_SENSOR_LIMIT_1", VT_R4, kRead, 0, kValuePlain, -200, nullptr, 0, 0, 0, 420, nullptr},
    {474, "trans1_EXTERNAL_RJ_VALUE", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, -40, 135, 0, 420, nullptr},
    {480, "trans1_COMP_WIRE_1", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 100, 0, 0, "ohm"},
    {499, "trans1_RJ_FAULT", VT_UI1, kRead, 5, kValueBitEnumeration, 0, nullptr, 0, 0, 0, 0, nullptr},
    {528, "trans1_CAL_POINT_LO_2", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 0, 0, 0, nullptr},
    {550, "trans1_RTDX_FACTOR_2", VT_UI2, kReadWrite, 0, kValuePlain, 100, nullptr, 10, 1000, 0, 0, nullptr},
    {200, "trans2_CUSTOM_POLY_TC1_OHM", VT_R4, kReadWrite, 0, kValuePlain, 30000, nullptr, 0, 0, 0, 0, "µV"},
    {212, "trans2_CUSTOM_POLY_TC5_OHM", VT_R4, kReadWrite, 0, kValuePlain, 150000, nullptr, 0, 0, 0, 0, "µV"},
    {234, "trans2_CUSTOM_POLY_TC1_A1", VT_R4, kReadWrite, 0, kValuePlain, 1, nullptr, 0, 0, 0, 0, nullptr},
    {239, "trans2_CUSTOM_POLY_TC_RJ_A1", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 0, 0, 0, nullptr},
    {245, "trans2_CUSTOM_POLY_TC_RJ_A0", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 0, 0, 0, nullptr},
    {258, "trans2_CUSTOM_POLY_RTD5_OHM", VT_R4, kReadWrite, 0, kValuePlain, 10000, nullptr, 0, 0, 0, 0, "Ohm"},
    {285, "trans2_CUSTOM_POLY_RTD5_A0", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 0, 0, 0, nullptr},
    {553, "trans2_BLK_RESERVE", VT_UI1, kRead, 1, kValueEnumeration, 250, nullptr, 0, 0, 0, 0, nullptr},
    {589, "trans2_CUSTOM_TC_NAME", VT_BSTR, kReadWrite, 0, kValuePlain, 0, "Linear TC; No RJ", 0, 0, 20, 0, nullptr},
    {595, "trans2_CUSTOM_TC_MIN_IN", VT_R4, kReadWrite, 0, kValuePlain, -800000, nullptr, 0, 0, 0, 0, "µV"},
    {598, "trans2_CUSTOM_TC_MIN_OUT", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 0, 0, 0, "°C"},
    {623, "trans2_TAB_ACTUAL_NUMBER", VT_UI1, kReadWrite, 0, kValuePlain, 11, nullptr, 10, 50, 0, 0, nullptr},
    {626, "trans2_TAB_X1", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 0, 0, 0, nullptr},
    {666, "trans2_TAB_X11", VT_R4, kReadWrite, 0, kValuePlain, 10000, nullptr, 0, 0, 0, 0, nullptr},
    {669, "trans2_TAB_Y11", VT_R4, kReadWrite, 0, kValuePlain, 1000, nullptr, 0, 0, 0, 0, nullptr},
    {670, "trans2_TAB_X12", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 0, 0, 0, nullptr},
    {825, "trans2_TAB_Y50", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 0, 0, 0, nullptr},
    {826, "func1_BLK_RESERVE", VT_UI1, kRead, 1, kValueEnumeration, 250, nullptr, 0, 0, 0, 0, nullptr},
    {855, "func1_PERMITTED_MODE", VT_UI1, kReadNotSaved, 3, kValueBitEnumeration, 136, nullptr, 0, 0, 0, 0, nullptr},
    {877, "func1_OUTPUT_SCALE_UNIT", VT_UI2, kReadWrite, 521, kValueEnumeration, 1001, nullptr, 0, 0, 0, 0, nullptr},
    {882, "func1_CHANNEL", VT_UI2, kReadWrite, 3, kValueEnumeration, 281, nullptr, 0, 0, 0, 0, nullptr},
    {884, "func1_PV_FTIME", VT_R4, kReadWrite, 0, kValuePlain, 0, nullptr, 0, 500, 0, 0, "s"},
    {893, "func1_LIMIT_HYSTERESIS", VT_R4, kReadWrite, 0, kValuePlain, 5, nullptr, 0, 0, 0, 877, nullptr},
    {941, "func1_OUTPUT_UNIT_TEXT", VT_BSTR, kReadWrite, 0, kValuePlain, 0, "", 0, 0, 16, 0, nullptr},
    {944, "func2_BLK_RESERVE", VT_UI1, kRead, 1, kValueEnumeration, 250, nullptr, 0, 0, 0, 0, nullptr},
    {995, "func2_OUTPUT_SCALE_UNIT", VT_UI2, kReadWrite, 521, kValueEnumeration, 1001, nullptr, 0, 0, 0, 0, nullptr},
    {1000, "func2_CHANNEL", VT_UI2, kReadWrite, 3, kValueEnumeration, 283, nullptr, 0, 0, 0, 0, nullptr},
    {1011, "func2_LIMIT_HYSTERESIS", VT_R4, kReadWrite, 0, kValuePlain, 5, nullptr, 0, 0, 0, 995, nullptr},
    {1032, "func2_HI_HI_ALM_VALUE", VT_R4, kReadNotSaved, 0, kValuePlain, 0, nullptr, 0, 0, 0, 995, nullptr},
    {1059, "func2_OUTPUT_UNIT_TEXT", VT_BSTR, kReadWrite, 0, kValuePlain, 0, "", 0, 0, 16, 0, nullptr},
};

TEST(CatalogueBlocks, SampleParameterRows)
{
    for (const ParameterSample& s : kParameterSamples) {
        SCOPED_TRACE(s.id);
        const ParameterRow* row = FindParameter(s.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, s.name);
        EXPECT_EQ(row->type, s.type);
        EXPECT_EQ(row->access, s.access);
        EXPECT_EQ(row->values.entries.size(), s.listSize);
        EXPECT_EQ(row->values.kind, s.kind);
        if (s.text != nullptr) {
            EXPECT_TRUE(row->defaultValue.isText);
            EXPECT_EQ(row->defaultValue.text, s.text);
        } else {
            EXPECT_FALSE(row->defaultValue.isText);
            EXPECT_EQ(row->defaultValue.number, s.number);
        }
        EXPECT_EQ(row->range.minimum, s.minimum);
        EXPECT_EQ(row->range.maximum, s.maximum);
        EXPECT_EQ(row->range.length, s.length);
        EXPECT_EQ(row->unit.unitId, s.unitId);
        EXPECT_EQ(row->unit.text == nullptr ? std::string() : std::string(row->unit.text),
                  s.unitText == nullptr ? std::string() : std::string(s.unitText));
    }
}

struct RecordSample {
    LONG readId;
    const char* readName;
    LONG blockClass, instance, index, length;
    LONG writeId;
    Saved readSaved;
    std::vector<ElementEntry> elements;
};

const RecordSample kRecordSamples[] = {
    {303, "___R_read_phys_BLOCK", 0, 1, 0, 20, kNoWriteRecord, kSaved,
     {{302, 1}, {304, 1}, {305, 1}, {306, 1}, {307, 4}, {308, 2}, {309, 2}, {310, 2}, {311, 1}, {312, 2}, {313, 2}, {314, 1}}},
    {345, "___R_read_phys_DEVICE_ID", 0, 1, 11, 16, kNoWriteRecord, kSaved, {{344, 16}}},
    {364, "___R_read_phys_FACTORY_RESET", 0, 1, 19, 2, 365, kNotSaved, {{363, 2}}},
    {379, "___R_read_phys_IDENT_NUMBER", 0, 1, 24, 1, 380, kSaved, {{378, 1}}},
    {287, "___R_read_trans1_SENSOR_CAL_DATE_1", 1, 1, 76, 7, 288, kSaved, {{286, 2}, {289, 1}, {290, 1}, {291, 1}, {292, 1}, {293, 1}}},
    {1066, "___R_read_trans1_CAL_ACTUAL_LO_2", 1, 1, 79, 4, 1067, kSaved, {{529, 4}}},
    {551, "___R_read_trans1_RTDX_FACTOR_2", 1, 1, 90, 2, 552, kSaved, {{550, 2}}},
    {201, "___R_read_trans2_CUSTOM_TC_POLY_1", 1, 2, 13, 24, 202, kSaved, {{200, 4}, {215, 4}, {220, 4}, {228, 4}, {234, 4}, {240, 4}}},
    {207, "___R_read_trans2_CUSTOM_TC_POLY_3", 1, 2, 15, 24, 208, kSaved, {{206, 4}, {217, 4}, {222, 4}, {230, 4}, {236, 4}, {242, 4}}},
    {226, "___R_read_trans2_CUSTOM_TC_RJ_POLY", 1, 2, 18, 16, 227, kSaved, {{225, 4}, {233, 4}, {239, 4}, {245, 4}}},
    {259, "___R_read_trans2_CUSTOM_RTD_POLY_5", 1, 2, 28, 24, 260, kSaved, {{258, 4}, {265, 4}, {270, 4}, {275, 4}, {280, 4}, {285, 4}}},
    {590, "___R_read_trans2_CUSTOM_TC_NAME", 1, 2, 8, 20, 591, kSaved, {{589, 20}}},
    {627, "___R_read_trans2_TAB_X_Y_VALUE1", 1, 2, 32, 8, 628, kSaved, {{626, 4}, {629, 4}}},
    {823, "___R_read_trans2_TAB_X_Y_VALUE50", 1, 2, 81, 8, 824, kSaved, {{822, 4}, {825, 4}}},
    {827, "___R_read_func1_BLOCK", 2, 1, 0, 20, kNoWriteRecord, kSaved,
     {{826, 1}, {828, 1}, {829, 1}, {830, 1}, {831, 4}, {832, 2}, {833, 2}, {834, 2}, {835, 1}, {836, 2}, {837, 2}, {838, 1}}},
    {875, "___R_read_func1_OUTPUT_SCALE_VALUE", 2, 1, 12, 11, 1073, kSaved, {{876, 4}, {874, 4}, {877, 2}, {878, 1}}},
    {909, "___R_read_func1_HI_HI_ALM", 2, 1, 30, 16, kNoWriteRecord, kNotSaved,
     {{908, 1}, {910, 1}, {911, 4}, {912, 4}, {913, 2}, {914, 4}}},
    {937, "___R_read_func1_SIMULATE", 2, 1, 34, 6, 938, kSaved, {{939, 1}, {936, 4}, {940, 1}}},
    {945, "___R_read_func2_BLOCK", 2, 2, 0, 20, kNoWriteRecord, kSaved,
     {{944, 1}, {946, 1}, {947, 1}, {948, 1}, {949, 4}, {950, 2}, {951, 2}, {952, 2}, {953, 1}, {954, 2}, {955, 2}, {956, 1}}},
    {990, "___R_read_func2_PV_SCALE", 2, 2, 11, 8, 1075, kSaved, {{989, 4}, {991, 4}}},
    {1001, "___R_read_func2_CHANNEL", 2, 2, 14, 2, 1077, kSaved, {{1000, 2}}},
    {1060, "___R_read_func2_OUTPUT_UNIT_TEXT", 2, 2, 35, 16, 1061, kSaved, {{1059, 16}}},
};

TEST(CatalogueBlocks, SampleRecordRows)
{
    for (const RecordSample& s : kRecordSamples) {
        SCOPED_TRACE(s.readId);
        BlockTable block;
        const TransferRecordRow* row = FindRecord(s.readId, &block);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->readName, s.readName);
        EXPECT_EQ(block.blockClass, s.blockClass);
        EXPECT_EQ(block.instance, s.instance);
        EXPECT_EQ(row->index, s.index);
        EXPECT_EQ(row->length, s.length);
        EXPECT_EQ(row->writeId, s.writeId);
        EXPECT_EQ(row->readSaved, s.readSaved);
        ASSERT_EQ(row->elements.size(), s.elements.size());
        for (std::size_t i = 0; i < s.elements.size(); ++i) {
            EXPECT_EQ(row->elements[i].id, s.elements[i].id);
            EXPECT_EQ(row->elements[i].bytes, s.elements[i].bytes);
        }
    }
}

std::string RelationText(RelationColumn relation)
{
    std::string text;
    for (const RelationGroup& group : relation) {
        for (UINT target : group.targets) {
            text += (text.empty() ? "" : ",") + std::to_string(group.code) + "," + std::to_string(target);
        }
    }
    return text;
}

TEST(CatalogueBlocks, RelationsAndHooksOfTheirParameters)
{
    struct Case {
        LONG id;
        const char* pairs;
        AfterStoreRule rule;
    };
    const Case cases[] = {
        {477, "16,480", AfterStoreRule::kSensorConnection1},
        {471, "16,474,16,496,16,501", AfterStoreRule::kNone},
        {519, "2,507,2,510,2,513,2,516", AfterStoreRule::kNone},
        {850, "2,868,2,870,2,871,2,873,2,874,2,876,2,877,2,878,2,882", AfterStoreRule::kNone},
        {877, "64,874,64,876,64,893,64,896,64,899,64,902,64,905", AfterStoreRule::kNone},
        {968, "2,986,2,988,2,989,2,991,2,992,2,994,2,995,2,996,2,1000", AfterStoreRule::kNone},
        {995, "64,992,64,994,64,1011,64,1014,64,1017,64,1020,64,1023", AfterStoreRule::kNone},
        {420, nullptr, AfterStoreRule::kPrimaryValueUnit},
        {429, nullptr, AfterStoreRule::kSensorMeasType},
        {432, nullptr, AfterStoreRule::kLinType1},
        {493, nullptr, AfterStoreRule::kLinType2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ParameterRow* row = FindParameter(c.id);
        ASSERT_NE(row, nullptr);
        if (c.pairs != nullptr) {
            EXPECT_EQ(RelationText(row->relation), c.pairs);
        }
        EXPECT_EQ(row->afterStore, c.rule);
    }
    // The long ones: their first and last pairs and their lengths.
    const std::string primaryUnit = RelationText(FindParameter(420)->relation);
    EXPECT_TRUE(primaryUnit.starts_with("16,480,16,483,16,477,16,486,1,477,"));
    EXPECT_TRUE(primaryUnit.ends_with("64,489,64,491"));
    const std::string table = RelationText(FindParameter(623)->relation);
    EXPECT_TRUE(table.starts_with("16,626,16,629,16,630,"));
    EXPECT_TRUE(table.ends_with("16,822,16,825"));
    EXPECT_EQ(FindParameter(623)->relation.front().targets.size(), 100u);
    EXPECT_EQ(FindParameter(432)->relation[1].targets.size(), 29u);
    EXPECT_EQ(FindParameter(493)->relation[1].targets.size(), 28u);
}

// ------------------------------------------------------------------ enumeration lists

TEST(CatalogueEnumerationLists, LongListsRunOverTheirIdentifiers)
{
    const EnumerationEntries units = UnitCodeList();
    ASSERT_EQ(units.size(), 521u);
    EXPECT_EQ(units.front(), "1000;K");
    EXPECT_EQ(units[1], "1001;°C");
    EXPECT_EQ(units[11], "1011;km");
    EXPECT_EQ(units[105], "1105;Unit 1105");
    EXPECT_EQ(units[244], "1244;µV");
    EXPECT_EQ(units.back(), "1520;kL/d");
    for (std::size_t i = 0; i < units.size(); ++i) {
        EXPECT_TRUE(units[i].starts_with(std::to_string(1000 + i) + ";")) << units[i];
    }

    const EnumerationEntries makers = ManufacturerIdList();
    ASSERT_EQ(makers.size(), 117u);
    EXPECT_EQ(makers.front(), "1;Acromag");
    EXPECT_EQ(makers[3], "4;Analog Devices");
    EXPECT_EQ(makers[kNorvelManufacturerId - 1], "42;Norvel");
    EXPECT_EQ(makers[112], "113;Manufacturer 113");
    EXPECT_EQ(makers[113], "250;Not used");
    EXPECT_EQ(makers.back(), "253;Special");
}

TEST(CatalogueEnumerationLists, SizesOrderAndEdges)
{
    EXPECT_EQ(std::size(kStatusCodeList), 100u);
    EXPECT_EQ(kStatusCodeList[0], "0;Bad");
    EXPECT_EQ(kStatusCodeList[36], "64;Uncertain");
    EXPECT_EQ(kStatusCodeList[99], "163;Good, Initiate fail-safe, Value constant");
    EXPECT_EQ(std::size(kLinearizationTypeList), 34u);
    EXPECT_EQ(kLinearizationTypeList[33], "245;PtX (X factor of PtX) (JIS)");
    EXPECT_EQ(std::size(kDiagnosisBitList), 17u);
    EXPECT_EQ(std::size(kDiagnosisMaskBitList), 16u);
    EXPECT_EQ(kDiagnosisMaskBitList[0], "1;Hardware failure electronics.");  // no entry of value 0
    EXPECT_EQ(kWriteLockingList[0], "2457;Off");  // "Off" first although larger
    EXPECT_EQ(kWriteLockingList[1], "0;On");
    EXPECT_EQ(kPrimaryValueUnitList[0], "1240;V");  // electrical units before temperatures
    EXPECT_EQ(kPrimaryValueUnitList[9], "1003;°R");
    EXPECT_EQ(kFactoryResetList[3], "2712;Reset Address to '126'");
    EXPECT_EQ(std::size(kAnalogInputAlarmBitList), 6u);
}

// ------------------------------------------------------------------ transfer lists

bool IsReadRecord(ULONG id) { return FindRecord(static_cast<LONG>(id)) != nullptr; }
bool IsWriteRecord(ULONG id) { return FindRecordByWriteId(static_cast<LONG>(id)) != nullptr; }

TEST(CatalogueLists, LengthsAndRepeats)
{
    EXPECT_EQ(std::size(kReadList), 227u);
    EXPECT_EQ(std::size(kWriteList), 132u);
    EXPECT_EQ(std::size(kOnlineUploadList), 60u);
    for (std::span<const ULONG> list : {std::span<const ULONG>(kReadList), std::span<const ULONG>(kOnlineUploadList)}) {
        std::map<ULONG, int> seen;
        for (ULONG id : list) {
            ++seen[id];
        }
        for (const auto& [id, count] : seen) {
            EXPECT_EQ(count, id == 851 || id == 969 ? 2 : 1) << id;
        }
    }
    EXPECT_EQ(std::set<ULONG>(std::begin(kWriteList), std::end(kWriteList)).size(), std::size(kWriteList));
    EXPECT_EQ(std::count(std::begin(kReadList), std::end(kReadList), 590u), 1);
}

TEST(CatalogueLists, NameTransferRecordsOfTheRightKind)
{
    for (ULONG id : kReadList) {
        EXPECT_TRUE(IsReadRecord(id)) << id;
    }
    for (ULONG id : kOnlineUploadList) {
        EXPECT_TRUE(IsReadRecord(id)) << id;
    }
    const std::set<ULONG> readList(std::begin(kReadList), std::end(kReadList));
    for (ULONG id : kWriteList) {
        ASSERT_TRUE(IsWriteRecord(id)) << id;
        EXPECT_TRUE(readList.contains(static_cast<ULONG>(FindRecordByWriteId(static_cast<LONG>(id))->readId))) << id;
    }
    // Every read record of the catalogue is uploaded; 35 write records are not downloaded.
    std::size_t readRecords = 0, writeRecords = 0;
    for (const BlockCase& c : kBlocks) {
        for (const TransferRecordRow& row : c.table().records) {
            ++readRecords;
            writeRecords += row.writeId != kNoWriteRecord;
            EXPECT_TRUE(readList.contains(static_cast<ULONG>(row.readId))) << row.readName;
        }
    }
    EXPECT_EQ(readRecords, 225u);
    EXPECT_EQ(writeRecords - std::size(kWriteList), 35u);
    EXPECT_EQ(readList.size(), 225u);
}

TEST(CatalogueLists, FillAppendsEveryListInOrder)
{
    CatalogueLists lists;
    FillCatalogueLists(&lists);
    EXPECT_EQ(lists.readList.size(), 227u);
    EXPECT_EQ(lists.readList.front(), 327u);
    EXPECT_EQ(lists.readList.back(), 1060u);
    EXPECT_EQ(lists.writeList.front(), 407u);
    EXPECT_EQ(lists.writeList.back(), 1016u);
    EXPECT_EQ(lists.onlineUploadList.front(), 421u);
    EXPECT_EQ(lists.onlineUploadList.back(), 958u);
    EXPECT_EQ(lists.configuredChannelCount, 4);
    EXPECT_EQ(lists.channelModuleIndexes, (std::vector<ULONG>{0, 0, 1, 1}));
    EXPECT_EQ(lists.channelNames,
              (std::vector<std::u16string>{u"ChannelId_M0_C0", u"ChannelId_M0_C1", u"ChannelId_M1_C0", u"ChannelId_M1_C1"}));
    ASSERT_EQ(lists.channelDocuments.size(), 4u);
    EXPECT_EQ(lists.channelDocuments[0],
              u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTProfibusChannelParameterSchema.xml\"      "
              u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t<FDTChannelType>\t<fdt:VersionInformation\t  "
              u"name=\"ProcessChannel\"\t  vendor=\"Norvel\"\t/>\t</FDTChannelType>\t<FDTChannel "
              u"fdt:tag=\"AI_IN_Value\" fdt:id=\"ChannelId_M0_C0\" \t\t\tprotectedByChannelAssignment=\"0\" number=\"0\" "
              u"\t\t\tfdt:dataType=\"float\" fdt:signalType=\"input\">\t\t<DpAddress bitPosition=\"0\" "
              u"bitLength=\"32\"/>\t</FDTChannel></FDT>");
    const std::u16string& last = lists.channelDocuments[3];
    EXPECT_NE(last.find(u"fdt:tag=\"AI_IN_Status\" fdt:id=\"ChannelId_M1_C1\""), std::u16string::npos);
    EXPECT_NE(last.find(u"number=\"3\""), std::u16string::npos);
    EXPECT_NE(last.find(u"fdt:dataType=\"byte\""), std::u16string::npos);
    EXPECT_NE(last.find(u"bitPosition=\"72\" bitLength=\"8\""), std::u16string::npos);
    EXPECT_EQ(lists.unitParameters, (std::vector<ULONG>{420, 877, 995}));
    EXPECT_EQ(lists.previousUnits, (std::vector<USHORT>{1001, 1001, 1001}));
}

}  // namespace
}  // namespace k7140
