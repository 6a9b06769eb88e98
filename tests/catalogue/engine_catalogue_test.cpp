// The catalogue build: block tables to records, the DTM-internal records, group titles,
// the construction steps, and the invariants every catalogue keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/block_records.h"
#include "catalogue/catalogue_build.h"
#include "catalogue/catalogue_test_support.h"
#include "catalogue/catalogue_order.h"
#include "catalogue/group_titles.h"
#include "catalogue/internal_records.h"
#include "catalogue/shared_catalogue.h"
#include "catalogue/transfer_record.h"

namespace k7140 {
namespace {

using test::Bytes;
using test::Text;
using test::U;

// Checks the catalogue build: block tables turned into records, the internal and group-title
// records, the order and uniqueness of all records, the agreement between transfer records and the
// parameters they carry, and the construction steps that BuildCatalogue runs. A small hand-made
// block exercises AddBlockRecords with known numbers. The CatalogueTest fixture supplies the fully
// built catalogue and its reports for the whole-catalogue checks. RecordingTarget wires each
// construction callback to append a line to a shared list, so tests can compare the exact order of
// steps and make one step fail by replacing its callback.
std::string Narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());  // for messages: the names are ASCII
}

// Returns the byte count of a byte-array VARIANT and -1 for any other type, so a wrong type cannot
// match an expected count of 0.
LONG ByteCount(const VARIANT& v)
{
    return v.vt == (VT_ARRAY | VT_UI1) ? static_cast<LONG>(Bytes(v).size()) : -1;
}

// ---------------------------------------------------------------- a hand-made block

constexpr std::string_view kModes[] = {"8;AUTO", "16;MAN"};
// Entries are id and byte count: the header record carries 11 (1 byte) and 12 (2 bytes), which
// makes its length 3.
constexpr ElementEntry kHeaderElements[] = {{11, 1}, {12, 2}};
constexpr ElementEntry kLimitElements[] = {{20, 4}};
// The first three numbers of a row are index, length and read-record id, as the expected address
// i(0)l(3) of record 10 shows. The second row's write id 22 adds a write record,
// ___W_write_x_LIMIT at dwb(2,1)i(5)l(4)vs(20,4), derived from the read row.
constexpr TransferRecordRow kRecords[] = {
    {0, 3, 10, "___R_read_x_BLOCK", kSaved, kNoWriteRecord, kSaved, kHeaderElements},
    {5, 4, 21, "___R_read_x_LIMIT", kNotSaved, 22, kNotSaved, kLimitElements},
};
constexpr UINT kTargets[] = {11, 12};
// Group 16 over the targets 11 and 12 expands to relation(16,11,16,12): the group number is
// repeated before each target.
constexpr RelationGroup kRelation[] = {{16, kTargets}};
// x_LIMIT defaults to 160, outside Range(0, 100), so its record gets kFlagInvalid on top of 0x31.
constexpr ParameterRow kParameters[] = {
    {11, "x_MODE", VT_UI1, kReadNotSaved, Bits(kModes), 8},
    {12, "x_UNIT", VT_UI2, kRead, {}, 1001},
    {20, "x_LIMIT", VT_R4, kReadWrite, {}, 160, Range(0, 100), UnitOf(12), kRelation, AfterStoreRule::kLinType1},
};
// The order runs put ids 20..22 before 10..12, so the records come out in that order rather than
// ascending.
constexpr IdRun kOrder[] = {{20, 22}, {10, 12}};
constexpr BlockTable kBlock{kBlockClassFunction, 1, kRecords, kParameters, kOrder};
// A single run covering every id of the block, used as a place that takes all of them.
constexpr IdRun kWholeBlock[] = {{10, 22}};

TEST(BlockRecordsTest, BuildsRecordsInTheBlocksOrderWithDerivedAddresses)
{
    DataSet dataSet;
    AddBlockRecords(&dataSet, kBlock, kWholeBlock, {});

    struct Expected {
        LONG id;
        const char* name;
        const char* address;
        VARTYPE vartype;
        DWORD flags;
        LONG saved;
        LONG exportKind;
        USHORT valueKind;
    };
    // Read records get 0x50 and the derived write record gets 0x61. A carried parameter's address
    // names its read record, and its write record as well when it has one.
    const Expected expected[] = {
        {20, "x_LIMIT", "vr(21)w(22)", VT_R4, 0x31 | kFlagInvalid, 1, 1, kValuePlain},
        {21, "___R_read_x_LIMIT", "drb(2,1)i(5)l(4)vs(20,4)", VT_ARRAY | VT_UI1, 0x50, 0, 0, kValuePlain},
        {22, "___W_write_x_LIMIT", "dwb(2,1)i(5)l(4)vs(20,4)", VT_ARRAY | VT_UI1, 0x61, 0, 0, kValuePlain},
        {10, "___R_read_x_BLOCK", "drb(2,1)i(0)l(3)vs(11,1,12,2)", VT_ARRAY | VT_UI1, 0x50, 1, 0, kValuePlain},
        {11, "x_MODE", "vr(10)", VT_UI1, 0x10, 0, 1, kValueBitEnumeration},
        {12, "x_UNIT", "vr(10)", VT_UI2, 0x10, 1, 1, kValuePlain},
    };
    ASSERT_EQ(dataSet.Count(), static_cast<LONG>(std::size(expected)));
    for (LONG i = 0; i < dataSet.Count(); ++i) {
        const ParameterRecord& record = dataSet.At(i);
        const Expected& e = expected[i];
        EXPECT_EQ(record.id, e.id) << i;
        EXPECT_EQ(record.kind, kKindDevice) << e.id;
        EXPECT_EQ(record.Name(), U(e.name)) << e.id;
        EXPECT_EQ(Text(record.address), U(e.address)) << e.id;
        EXPECT_EQ(record.vartype, e.vartype) << e.id;
        EXPECT_EQ(record.stateFlags, e.flags) << e.id;
        EXPECT_EQ(record.savedWithDataSet, e.saved) << e.id;
        EXPECT_EQ(record.exportKind, e.exportKind) << e.id;
        EXPECT_EQ(record.valueKind, e.valueKind) << e.id;
    }
    const ParameterRecord& limit = *dataSet.Find(20);
    EXPECT_EQ(Text(limit.relation), u"relation(16,11,16,12)");
    EXPECT_EQ(limit.unit.vt, VT_UI4);
    EXPECT_EQ(limit.unit.ulVal, 12u);
    EXPECT_EQ(limit.hooks.afterStore, AfterStoreHook(AfterStoreRule::kLinType1));
    EXPECT_EQ(ByteCount(dataSet.Find(21)->value), 1);
    // kModes makes x_MODE a bit enumeration, so its texts are stored as a BSTR array.
    EXPECT_EQ(dataSet.Find(11)->enumTexts.vt, VT_ARRAY | VT_BSTR);
}

TEST(BlockRecordsTest, APlaceTakesOnlyItsIds)
{
    // A place taking only 10..12 drops the block's other ids but keeps the block's order within
    // it.
    constexpr IdRun place[] = {{10, 12}};
    DataSet dataSet;
    AddBlockRecords(&dataSet, kBlock, place, {});
    std::vector<LONG> ids;
    for (const ParameterRecord& record : dataSet.Records())
        ids.push_back(record.id);
    EXPECT_EQ(ids, (std::vector<LONG>{10, 11, 12}));

    // Without order runs the block's ids stand in ascending order.
    BlockTable unordered = kBlock;
    unordered.order = {};
    DataSet ascending;
    AddBlockRecords(&ascending, unordered, kWholeBlock, {});
    ids.clear();
    for (const ParameterRecord& record : ascending.Records())
        ids.push_back(record.id);
    EXPECT_EQ(ids, (std::vector<LONG>{10, 11, 12, 20, 21, 22}));
}

// ---------------------------------------------------------------- the catalogue

using CatalogueTest = test::BuiltCatalogueTest;

// The five block tables, used here to derive the expected record count.
std::vector<BlockTable> AllBlocks()
{
    return {PhysicalBlockTable(), Transducer1BlockTable(), Transducer2BlockTable(), AnalogInput1BlockTable(),
            AnalogInput2BlockTable()};
}

TEST_F(CatalogueTest, InternalRecordsAreTheDtmsOwn)
{
    struct Expected {
        LONG id;
        const char* name;
        VARTYPE vartype;
        bool noAddress;  // VT_UI4 0xFFFFFFFF, else an empty text
        DWORD flags;
        LONG saved;
        LONG exportKind;
    };
    // Ids 1062 and 1063 are the only rows here with an address text and an export kind of 1.
    const Expected expected[] = {
        {1, "Tag", VT_BSTR, true, 0x71, 1, 0},
        {3, "Station Address", VT_UI1, true, 0x71, 1, 0},
        {2, "Api", VT_UI1, true, 0x71, 1, 0},
        {101, "busConfiguration", VT_ARRAY | VT_UI1, true, 0x71, 0, 0},
        {102, "GsdFileName", VT_BSTR, true, 0x71, 1, 0},
        {103, "ModuleConfig", VT_BSTR, true, 0x71, 1, 0},
        {1062, "OCX_ProfilNum_yt", VT_I2, false, 0x10, 1, 1},
        {1063, "OCX_UserSettings_yt", VT_BSTR, false, 0x31, 1, 1},
        {1104, "OnlineParamIsOpen", VT_BOOL, true, 0x71, 0, 0},
    };
    for (const Expected& e : expected) {
        const ParameterRecord* record = Catalogue().Find(e.id);
        ASSERT_NE(record, nullptr) << e.id;
        EXPECT_EQ(record->kind, kKindInternal) << e.id;
        EXPECT_EQ(record->Name(), U(e.name)) << e.id;
        EXPECT_EQ(record->vartype, e.vartype) << e.id;
        if (e.noAddress) {
            EXPECT_EQ(record->address.vt, VT_UI4) << e.id;
            EXPECT_EQ(record->address.ulVal, 0xFFFFFFFFu) << e.id;
        } else {
            EXPECT_EQ(record->address.vt, VT_BSTR) << e.id;
            EXPECT_EQ(Text(record->address), u"") << e.id;
        }
        EXPECT_EQ(record->stateFlags, e.flags) << e.id;
        EXPECT_EQ(record->savedWithDataSet, e.saved) << e.id;
        EXPECT_EQ(record->exportKind, e.exportKind) << e.id;
        EXPECT_EQ(record->valueKind, kValuePlain) << e.id;
        EXPECT_EQ(record->relation.vt, VT_EMPTY) << e.id;
        EXPECT_EQ(record->unit.vt, VT_EMPTY) << e.id;
        EXPECT_FALSE(record->hooks.Any()) << e.id;
    }
    // Building the internal records must report nothing.
    EXPECT_TRUE(Reports().empty());

    const ParameterRecord& tag = *Catalogue().Find(1);
    EXPECT_EQ(Text(tag.value), u"Norvel K71.40 DTM");
    EXPECT_EQ(Text(tag.defaultValue), u"");
    EXPECT_EQ(Catalogue().Find(3)->maximum.bVal, 126);
    EXPECT_EQ(Catalogue().Find(2)->maximum.bVal, 255);
    const ParameterRecord& bus = *Catalogue().Find(101);
    // busConfiguration holds a 36-byte value, while its default and minimum are empty arrays.
    EXPECT_EQ(ByteCount(bus.value), 36);
    EXPECT_EQ(ByteCount(bus.defaultValue), 0);
    EXPECT_EQ(ByteCount(bus.minimum), 0);
    const std::u16string modules = Text(Catalogue().Find(103)->value);
    // Only the length and the two ends of the module-list text are compared, not the whole text.
    EXPECT_EQ(modules.size(), 818u);
    EXPECT_TRUE(modules.starts_with(u"<ModuleList> \t<Module moduleId=\"2\" name=\"Analog Input (AI) short\" \t\t\tslot=\"0\""));
    EXPECT_TRUE(modules.ends_with(u"\t</Module> </ModuleList>"));
    EXPECT_EQ(Text(Catalogue().Find(1063)->maximum), u"1000");
    EXPECT_EQ(Catalogue().Find(1104)->value.vt, VT_BOOL);
    EXPECT_EQ(Catalogue().Find(1104)->value.boolVal, VARIANT_FALSE);
}

TEST_F(CatalogueTest, GroupTitlesCarryOnlyTheirTitle)
{
    // 26 rows, matching the 26 records with flags 0x80000000 counted in the flag test.
    ASSERT_EQ(GroupTitleRows().size(), 26u);
    for (const GroupTitleRow& row : GroupTitleRows()) {
        const ParameterRecord* record = Catalogue().Find(row.id);
        ASSERT_NE(record, nullptr) << row.id;
        EXPECT_EQ(record->Name(), U(row.name));
        EXPECT_EQ(record->kind, kKindInternal);
        EXPECT_EQ(record->vartype, VT_BSTR);
        EXPECT_EQ(record->stateFlags, 0x80000000u);
        EXPECT_EQ(Text(record->address), u"");
        EXPECT_EQ(Text(record->value), u"");
        EXPECT_EQ(record->exportKind, 0);
        EXPECT_EQ(record->savedWithDataSet, 1);
    }
    EXPECT_EQ(Catalogue().Find(1100)->Name(), u"Polynomial Part RJ");
    // Title names need not be unique: 1102 and 1103 share one.
    EXPECT_EQ(Catalogue().Find(1102)->Name(), Catalogue().Find(1103)->Name());
}

TEST_F(CatalogueTest, RecordsStandInCatalogueOrderWithUniqueIds)
{
    // The expected count is the internal and title rows, plus each block's parameters and transfer
    // records, plus one write record for each row whose writeId is set.
    LONG expected = static_cast<LONG>(InternalRecordRows().size() + GroupTitleRows().size());
    for (const BlockTable& block : AllBlocks()) {
        expected += static_cast<LONG>(block.parameters.size() + block.records.size());
        for (const TransferRecordRow& row : block.records)
            expected += row.writeId != kNoWriteRecord ? 1 : 0;
    }
    EXPECT_EQ(Catalogue().Count(), expected);
    EXPECT_EQ(Catalogue().Count(), kCatalogueRecordCount);

    // Each record stands in the place of the catalogue order that holds its id, places in order.
    auto placeOf = [](LONG id) {
        const auto places = CatalogueOrder();
        for (std::size_t p = 0; p < places.size(); ++p)
            for (const IdRun& run : places[p].ids)
                if (id >= run.first && id <= run.last)
                    return static_cast<long>(p);
        return -1L;
    };
    std::set<LONG> ids;
    // place holds the highest place seen so far; a record whose place is lower stands out of
    // order, and an id in no place (-1) fails as well.
    long place = 0;
    for (const ParameterRecord& record : Catalogue().Records()) {
        EXPECT_TRUE(ids.insert(record.id).second) << "id twice: " << record.id;
        const long p = placeOf(record.id);
        EXPECT_GE(p, place) << "id " << record.id << " out of order";
        place = std::max(place, p);
        EXPECT_EQ(record.requiredUserLevel, 1) << record.id;
        EXPECT_TRUE(record.Description().empty()) << record.id;
        EXPECT_EQ(record.nameStringId, 0) << record.id;
    }
    // The catalogue starts with the Tag record and ends with OnlineParamIsOpen.
    EXPECT_EQ(Catalogue().At(0).id, 1);
    EXPECT_EQ(Catalogue().At(Catalogue().Count() - 1).id, 1104);
}

// Byte size of one element of a record's type; texts have their fixed length.
LONG ElementSize(const ParameterRecord& record)
{
    switch (record.vartype) {
    case VT_UI1: return 1;
    case VT_UI2: return 2;
    case VT_UI4:
    case VT_R4: return 4;
    case VT_BSTR: {
        // A text's byte length is read from its maximum, stored as decimal text. An empty maximum
        // gives 0, and a vartype not listed gives -1.
        const std::string length = Narrow(Text(record.maximum));
        return length.empty() ? 0 : static_cast<LONG>(std::stol(length));
    }
    default: return -1;
    }
}

TEST_F(CatalogueTest, TransferRecordsAndCarriedParametersAgree)
{
    std::map<LONG, int> readCount, writeCount;  // parameter id -> records listing it
    for (const ParameterRecord& record : Catalogue().Records()) {
        // Transfer records are the device records with the record flag 0x40 (which the
        // internal records' 0x71 holds as well).
        if (record.kind != kKindDevice || (record.stateFlags & 0x40) == 0)
            continue;
        // Every transfer record's address must parse. Its name prefix and its flags follow from
        // whether it reads or writes.
        const auto address = ParseTransferRecordAddress(Text(record.address));
        ASSERT_TRUE(address) << record.id << " " << Narrow(Text(record.address));
        const std::u16string name(record.Name());
        EXPECT_TRUE(name.starts_with(address->write ? u"___W_write_" : u"___R_read_")) << record.id;
        EXPECT_EQ(record.stateFlags, address->write ? 0x61u : 0x50u) << record.id;
        EXPECT_EQ(record.vartype, VT_ARRAY | VT_UI1) << record.id;
        EXPECT_EQ(record.exportKind, 0) << record.id;
        // The l(...) length must equal the sum of the element byte counts, for example 24 for six
        // 4-byte elements.
        EXPECT_EQ(address->length, address->ElementBytes()) << record.id;
        for (const ElementEntry& element : address->elements) {
            const ParameterRecord* parameter = Catalogue().Find(element.id);
            ASSERT_NE(parameter, nullptr) << record.id << " lists " << element.id;
            // Each listed element's byte count must match the size of its parameter's type.
            EXPECT_EQ(ElementSize(*parameter), element.bytes) << record.id << " element " << element.id;
            const auto carried = ParseCarriedAddress(Text(parameter->address));
            ASSERT_TRUE(carried) << element.id;
            // The listed parameter's carried address must point back to this record: in its w(...)
            // part for a write record, and in vr(...) for a read record.
            if (address->write) {
                ++writeCount[element.id];
                EXPECT_EQ(carried->writeRecord, static_cast<ULONG>(record.id)) << element.id;
            } else {
                ++readCount[element.id];
                EXPECT_EQ(carried->readRecord, static_cast<ULONG>(record.id)) << element.id;
            }
        }
    }
    // Second pass, over the carried parameters: the device records without 0x40.
    for (const ParameterRecord& record : Catalogue().Records()) {
        if (record.kind != kKindDevice || (record.stateFlags & 0x40) != 0)
            continue;
        // Each is listed by exactly one read record and by at most one write record, and by a
        // write record exactly when its own address names one.
        EXPECT_EQ(readCount[record.id], 1) << "read records listing " << record.id;
        EXPECT_LE(writeCount[record.id], 1) << "write records listing " << record.id;
        const auto carried = ParseCarriedAddress(Text(record.address));
        ASSERT_TRUE(carried) << record.id;
        EXPECT_EQ(writeCount[record.id], carried->writeRecord ? 1 : 0) << record.id;
        EXPECT_EQ(record.exportKind, 1) << record.id;
    }
}

TEST_F(CatalogueTest, FlagClassesHooksAndRelationsOfTheCompleteCatalogue)
{
    // Counts how many records hold each flag value.
    std::map<DWORD, int> flags;
    int hooks = 0, relations = 0;
    for (const ParameterRecord& record : Catalogue().Records()) {
        ++flags[record.stateFlags];
        if (record.hooks.Any()) {
            ++hooks;
            EXPECT_NE(record.hooks.afterStore, nullptr) << record.id;
        }
        if (record.relation.vt == VT_BSTR) {
            ++relations;
            EXPECT_TRUE(Text(record.relation).starts_with(u"relation(")) << record.id;
        }
    }
    // The six counts sum to 911. Because the whole map must match, a record with any other flag
    // value would add a key and fail.
    EXPECT_EQ(flags, (std::map<DWORD, int>{
                         {0x10, 187}, {0x31, 299}, {0x50, 225}, {0x61, 167}, {0x71, 7}, {0x80000000, 26}}));
    // Five records carry hooks, and each of them has an afterStore hook.
    EXPECT_EQ(hooks, 5);
    EXPECT_EQ(relations, 16);
}

TEST_F(CatalogueTest, DerivedTextsMatchTheDevicesTables)
{
    // Rows of the device's record and parameter tables, written out as the records must
    // carry them.
    struct Expected {
        LONG id;
        const char* name;
        const char* address;
        const char* relation;  // null: none
    };
    const Expected expected[] = {
        {303, "___R_read_phys_BLOCK",
         "drb(0,1)i(0)l(20)vs(302,1,304,1,305,1,306,1,307,4,308,2,309,2,310,2,311,1,312,2,313,2,314,1)", nullptr},
        {302, "phys_BLK_RESERVE", "vr(303)", nullptr},
        {319, "___W_write_phys_TAG_DESCRIPTION", "dwb(0,1)i(2)l(32)vs(317,32)", nullptr},
        {344, "phys_DEVICE_ID", "vr(345)", nullptr},
        {365, "___W_write_phys_FACTORY_RESET", "dwb(0,1)i(19)l(2)vs(363,2)", nullptr},
        {200, "trans2_CUSTOM_POLY_TC1_OHM", "vr(201)w(202)", nullptr},
        {201, "___R_read_trans2_CUSTOM_TC_POLY_1", "drb(1,2)i(13)l(24)vs(200,4,215,4,220,4,228,4,234,4,240,4)", nullptr},
        {287, "___R_read_trans1_SENSOR_CAL_DATE_1", "drb(1,1)i(76)l(7)vs(286,2,289,1,290,1,291,1,292,1,293,1)", nullptr},
        {417, "trans1_PRIMARY_VALUE", "vr(418)", nullptr},
        {420, "trans1_PRIMARY_VALUE_UNIT", "vr(421)w(422)",
         "relation(16,480,16,483,16,477,16,486,1,477,1,486,1,429,1,432,32,432,64,435,64,438,64,441,64,443,64,457,"
         "64,460,64,463,64,466,64,474,64,489,64,491)"},
        {477, "trans1_SENSOR_CONNECTION_1", "vr(478)w(479)", "relation(16,480)"},
        {519, "trans1_SENSOR_CAL_METHOD_1", "vr(520)w(521)", "relation(2,507,2,510,2,513,2,516)"},
        {528, "trans1_CAL_POINT_LO_2", "vr(1064)w(1065)", nullptr},
        {1067, "___W_write_trans1_CAL_ACTUAL_LO_2", "dwb(1,1)i(79)l(4)vs(529,4)", nullptr},
        {626, "trans2_TAB_X1", "vr(627)w(628)", nullptr},
        {823, "___R_read_trans2_TAB_X_Y_VALUE50", "drb(1,2)i(81)l(8)vs(822,4,825,4)", nullptr},
        {850, "func1_TARGET_MODE", "vr(851)w(852)",
         "relation(2,868,2,870,2,871,2,873,2,874,2,876,2,877,2,878,2,882)"},
        {937, "___R_read_func1_SIMULATE", "drb(2,1)i(34)l(6)vs(939,1,936,4,940,1)", nullptr},
        {1073, "___W_write_func1_OUTPUT_SCALE_VALUE", "dwb(2,1)i(12)l(11)vs(876,4,874,4,877,2,878,1)", nullptr},
        {1076, "___W_write_func2_OUTPUT_SCALE_VALUE", "dwb(2,2)i(12)l(11)vs(994,4,992,4,995,2,996,1)", nullptr},
        {995, "func2_OUTPUT_SCALE_UNIT", "vr(993)w(1076)",
         "relation(64,992,64,994,64,1011,64,1014,64,1017,64,1020,64,1023)"},
    };
    for (const Expected& e : expected) {
        const ParameterRecord* record = Catalogue().Find(e.id);
        ASSERT_NE(record, nullptr) << e.id;
        EXPECT_EQ(record->Name(), U(e.name)) << e.id;
        EXPECT_EQ(Text(record->address), U(e.address)) << e.id;
        if (e.relation == nullptr) {
            EXPECT_EQ(record->relation.vt, VT_EMPTY) << e.id;
        } else {
            EXPECT_EQ(Text(record->relation), U(e.relation)) << e.id;
        }
    }
    // The two longest relation expressions hold 430 and 422 numbers.
    for (auto [id, numbers] : {std::pair{432, 430}, std::pair{493, 422}}) {
        // The number of commas plus one is the number of values in the expression.
        const std::u16string relation = Text(Record(id).relation);
        EXPECT_EQ(std::count(relation.begin(), relation.end(), u',') + 1, numbers) << id;
    }
}

// ---------------------------------------------------------------- construction steps

struct Calls {
    // Each callback appends one line naming its step and arguments, in call order.
    std::vector<std::string> steps;
};

// Points the target at the caller's objects and gives it callbacks that only record their call and
// return S_OK, so a test can replace one callback to make that step fail.
CatalogueBuildTarget RecordingTarget(Calls& calls, DataSet& dataSet, std::vector<std::u16string>& names,
                                     LONG& language, LONG& state, CatalogueLists& lists)
{
    CatalogueBuildTarget target;
    target.dataSet = &dataSet;
    target.names = &names;
    target.currentLanguage = &language;
    target.dataSetState = &state;
    target.lists = &lists;
    target.notifyChannels = [&](ULONG code, const VARIANT& data) {
        calls.steps.push_back("channels " + std::to_string(code) + " " + std::to_string(data.lVal));
        return S_OK;
    };
    target.broadcastNotification = [&](ULONG code, const VARIANT& data) {
        calls.steps.push_back("interfaces " + std::to_string(code) + " " + std::to_string(data.lVal));
        return S_OK;
    };
    target.setState = [&](LONG newState) {
        // Records the DataSet count at the moment of the call, which shows whether the records
        // already exist when setState runs.
        calls.steps.push_back("state " + std::to_string(newState) + " after " + std::to_string(dataSet.Count()));
        return S_OK;
    };
    target.initCommonControls = [&] {
        calls.steps.push_back("controls");
        return S_OK;
    };
    target.reloadTranslation = [&] {
        calls.steps.push_back("translation");
        return S_OK;
    };
    return target;
}

TEST(BuildCatalogueTest, RunsTheConstructionStepsInOrder)
{
    Calls calls;
    DataSet dataSet;
    std::vector<std::u16string> names;
    LONG language = 0, state = -1;
    CatalogueLists lists;
    CatalogueBuildTarget target = RecordingTarget(calls, dataSet, names, language, state, lists);

    ASSERT_EQ(BuildCatalogue(target), S_OK);
    // setState must be called with 1 only once all records are in the DataSet.
    const std::string recordsBuilt = "state 1 after " + std::to_string(dataSet.Count());
    // The same code and value go first to the channels and then to the interfaces, before
    // setState; control setup and translation follow it.
    EXPECT_EQ(calls.steps, (std::vector<std::string>{"channels 9984 1024", "interfaces 9984 1024", recordsBuilt,
                                                     "controls", "translation"}));
    // The language written back equals the value sent in both notifications, and the state ends at
    // 0 even though setState saw 1.
    EXPECT_EQ(language, 1024);
    EXPECT_EQ(state, 0);
    // names holds one name per record, in record order.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(dataSet.Count()));
    for (LONG i = 0; i < dataSet.Count(); ++i)
        EXPECT_EQ(names[static_cast<std::size_t>(i)], dataSet.At(i).Name());
    EXPECT_EQ(names.front(), u"Tag");
    EXPECT_EQ(names.back(), u"OnlineParamIsOpen");
}

TEST(BuildCatalogueTest, ADtmReadsTheSharedCatalogueAndItsReporterHearsWhatTheBuildReported)
{
    // The process's catalogue is built once and is the one every construction reads.
    const auto& shared = TheSharedCatalogue();
    // Both calls return the same object, so the catalogue is built once per process.
    ASSERT_EQ(&shared, &TheSharedCatalogue());
    ASSERT_EQ(shared->records->Count(), static_cast<std::size_t>(kCatalogueRecordCount));
    EXPECT_EQ(shared->names.front(), u"Tag");
    EXPECT_EQ(shared->lists.readList.size(), 227u);
    EXPECT_TRUE(shared->diagnostics.empty());  // every address of the catalogue converts

    // A catalogue whose build reported: each construction hears it, in order.
    SharedCatalogue reported;
    // Reuses the shared records but swaps in two diagnostics, to see them replayed to this
    // construction.
    reported.records = shared->records;
    reported.diagnostics = {u"Init parameter a: address change type returns -2147352571", u"second"};
    Calls calls;
    DataSet dataSet;
    std::vector<std::u16string> names, heard;
    LONG language = 0, state = -1;
    CatalogueLists lists;
    CatalogueBuildTarget target = RecordingTarget(calls, dataSet, names, language, state, lists);
    target.shared = &reported;
    target.report = [&](const std::u16string& text) { heard.push_back(text); };
    ASSERT_EQ(BuildCatalogue(target), S_OK);
    // Each diagnostic reaches the reporter once, in stored order.
    EXPECT_EQ(heard, reported.diagnostics);
    ASSERT_EQ(dataSet.Count(), kCatalogueRecordCount);
    EXPECT_EQ(dataSet.Shared(), shared->records);
    // The record's shared fields are the shared catalogue's own object, not a copy.
    EXPECT_EQ(&dataSet.RecordAt(100).SharedFields(), &shared->records->At(100));
    EXPECT_EQ(names, shared->names);
}

TEST(BuildCatalogueTest, AFailingStepEndsTheConstruction)
{
    // Each round makes one step fail; translation, the last step, must then never run.
    for (const char* failing : {"channels", "interfaces", "state", "controls"}) {
        Calls calls;
        DataSet dataSet;
        std::vector<std::u16string> names;
        LONG language = 0, state = -1;
        CatalogueLists lists;
        CatalogueBuildTarget target = RecordingTarget(calls, dataSet, names, language, state, lists);
        const std::string step = failing;
        if (step == "channels")
            target.notifyChannels = [](ULONG, const VARIANT&) { return E_FAIL; };
        if (step == "interfaces")
            target.broadcastNotification = [](ULONG, const VARIANT&) { return E_FAIL; };
        if (step == "state")
            target.setState = [](LONG) { return E_UNEXPECTED; };
        if (step == "controls")
            target.initCommonControls = [] { return E_OUTOFMEMORY; };

        const HRESULT hr = BuildCatalogue(target);
        EXPECT_TRUE(FAILED(hr)) << failing;
        EXPECT_TRUE(std::find(calls.steps.begin(), calls.steps.end(), "translation") == calls.steps.end()) << failing;
        // A failure in either notification comes before any record is added, so the DataSet stays
        // empty.
        if (step == "channels" || step == "interfaces") {
            EXPECT_EQ(dataSet.Count(), 0) << failing;
        }
    }

    // Parts the DTM does not have are skipped.
    DataSet dataSet;
    CatalogueBuildTarget bare;
    bare.dataSet = &dataSet;
    // A target with only a DataSet still builds; its unset callbacks and pointers are skipped.
    EXPECT_EQ(BuildCatalogue(bare), S_OK);
    EXPECT_GT(dataSet.Count(), 0);
    CatalogueBuildTarget none;
    // Without a DataSet the build fails with E_POINTER.
    EXPECT_EQ(BuildCatalogue(none), E_POINTER);
}

}  // namespace
}  // namespace k7140
