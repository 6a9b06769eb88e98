// The two analog input blocks b(2,1) and b(2,2): the process values the device sends
// cyclically, with scaling, output unit, channel, filter time, fail-safe behaviour, four
// limits with their alarm records, and simulation.
//
// Block 1 is written out; block 2 is generated from it: ids shifted into its own range,
// names with its own prefix, its own block address, and its own channel default.
#include <string>

#include "catalogue/catalogue_rows.h"
#include "catalogue/enumeration_lists.h"
#include "catalogue/generated_block.h"

namespace k7140 {

namespace {

// Analog input block 1: the DP-V1 records with the parameters they pack, in byte order.
// The output-scale record packs the upper value before the lower one; the simulation
// record packs status, value and the enable byte.
constexpr ElementEntry kBlockElements[] = {
    {826, 1}, {828, 1}, {829, 1}, {830, 1}, {831, 4}, {832, 2}, {833, 2}, {834, 2}, {835, 1}, {836, 2},
    {837, 2}, {838, 1},
};
constexpr ElementEntry kStaticRevisionElements[] = {{839, 2}};
constexpr ElementEntry kTagDescriptionElements[] = {{841, 32}};
constexpr ElementEntry kStrategyElements[] = {{844, 2}};
constexpr ElementEntry kAlertKeyElements[] = {{847, 1}};
constexpr ElementEntry kTargetModeElements[] = {{850, 1}};
constexpr ElementEntry kModeElements[] = {{853, 1}, {855, 1}, {856, 1}};
constexpr ElementEntry kAlarmSumElements[] = {{857, 2}, {859, 2}, {860, 2}, {861, 2}};
constexpr ElementEntry kBatchElements[] = {{862, 4}, {865, 2}, {866, 2}, {867, 2}};
constexpr ElementEntry kOutValueElements[] = {{868, 4}, {870, 1}};
constexpr ElementEntry kPvScaleElements[] = {{871, 4}, {873, 4}};
constexpr ElementEntry kOutputScaleValueElements[] = {{876, 4}, {874, 4}, {877, 2}, {878, 1}};
constexpr ElementEntry kLinTypeElements[] = {{879, 1}};
constexpr ElementEntry kChannelElements[] = {{882, 2}};
constexpr ElementEntry kPvFtimeElements[] = {{884, 4}};
constexpr ElementEntry kFsafeTypeElements[] = {{887, 1}};
constexpr ElementEntry kFsafeValueElements[] = {{890, 4}};
constexpr ElementEntry kLimitHysteresisElements[] = {{893, 4}};
constexpr ElementEntry kLimitHiHiElements[] = {{896, 4}};
constexpr ElementEntry kLimitHiElements[] = {{899, 4}};
constexpr ElementEntry kLimitLoElements[] = {{902, 4}};
constexpr ElementEntry kLimitLoLoElements[] = {{905, 4}};
constexpr ElementEntry kHiHiAlmElements[] = {{908, 1}, {910, 1}, {911, 4}, {912, 4}, {913, 2}, {914, 4}};
constexpr ElementEntry kHiAlmElements[] = {{915, 1}, {917, 1}, {918, 4}, {919, 4}, {920, 2}, {921, 4}};
constexpr ElementEntry kLoAlmElements[] = {{922, 1}, {924, 1}, {925, 4}, {926, 4}, {927, 2}, {928, 4}};
constexpr ElementEntry kLoLoAlmElements[] = {{929, 1}, {931, 1}, {932, 4}, {933, 4}, {934, 2}, {935, 4}};
constexpr ElementEntry kSimulateElements[] = {{939, 1}, {936, 4}, {940, 1}};
constexpr ElementEntry kOutputUnitTextElements[] = {{941, 16}};

constexpr TransferRecordRow kRecords[] = {
    // index, length, read record, its name, saved, write record, saved, elements
    {0, 20, 827, "___R_read_func1_BLOCK", kSaved, kNoWriteRecord, kSaved, kBlockElements},
    {1, 2, 840, "___R_read_func1_STATIC_REVISION", kSaved, kNoWriteRecord, kSaved, kStaticRevisionElements},
    {2, 32, 842, "___R_read_func1_TAG_DESCRIPTION", kSaved, 843, kSaved, kTagDescriptionElements},
    {3, 2, 845, "___R_read_func1_STRATEGY", kSaved, 846, kSaved, kStrategyElements},
    {4, 1, 848, "___R_read_func1_ALERT_KEY", kSaved, 849, kSaved, kAlertKeyElements},
    {5, 1, 851, "___R_read_func1_TARGET_MODE", kSaved, 852, kSaved, kTargetModeElements},
    {6, 3, 854, "___R_read_func1_MODE", kNotSaved, kNoWriteRecord, kSaved, kModeElements},
    {7, 8, 858, "___R_read_func1_ALARM_SUM", kNotSaved, kNoWriteRecord, kSaved, kAlarmSumElements},
    {8, 10, 863, "___R_read_func1_BATCH", kSaved, 864, kSaved, kBatchElements},
    {10, 5, 869, "___R_read_func1_OUT_VALUE", kNotSaved, kNoWriteRecord, kSaved, kOutValueElements},
    {11, 8, 872, "___R_read_func1_PV_SCALE", kSaved, 1072, kSaved, kPvScaleElements},
    {12, 11, 875, "___R_read_func1_OUTPUT_SCALE_VALUE", kSaved, 1073, kSaved, kOutputScaleValueElements},
    {13, 1, 880, "___R_read_func1_LIN_TYPE", kSaved, 881, kSaved, kLinTypeElements},
    {14, 2, 883, "___R_read_func1_CHANNEL", kSaved, 1074, kSaved, kChannelElements},
    {16, 4, 885, "___R_read_func1_PV_FTIME", kSaved, 886, kSaved, kPvFtimeElements},
    {17, 1, 888, "___R_read_func1_FSAFE_TYPE", kSaved, 889, kSaved, kFsafeTypeElements},
    {18, 4, 891, "___R_read_func1_FSAFE_VALUE", kSaved, 892, kSaved, kFsafeValueElements},
    {19, 4, 894, "___R_read_func1_LIMIT_HYSTERESIS", kSaved, 895, kSaved, kLimitHysteresisElements},
    {21, 4, 897, "___R_read_func1_LIMIT_HI_HI", kSaved, 898, kSaved, kLimitHiHiElements},
    {23, 4, 900, "___R_read_func1_LIMIT_HI", kSaved, 901, kSaved, kLimitHiElements},
    {25, 4, 903, "___R_read_func1_LIMIT_LO", kSaved, 904, kSaved, kLimitLoElements},
    {27, 4, 906, "___R_read_func1_LIMIT_LO_LO", kSaved, 907, kSaved, kLimitLoLoElements},
    {30, 16, 909, "___R_read_func1_HI_HI_ALM", kNotSaved, kNoWriteRecord, kSaved, kHiHiAlmElements},
    {31, 16, 916, "___R_read_func1_HI_ALM", kNotSaved, kNoWriteRecord, kSaved, kHiAlmElements},
    {32, 16, 923, "___R_read_func1_LO_ALM", kNotSaved, kNoWriteRecord, kSaved, kLoAlmElements},
    {33, 16, 930, "___R_read_func1_LO_LO_ALM", kNotSaved, kNoWriteRecord, kSaved, kLoLoAlmElements},
    {34, 6, 937, "___R_read_func1_SIMULATE", kSaved, 938, kSaved, kSimulateElements},
    {35, 16, 942, "___R_read_func1_OUTPUT_UNIT_TEXT", kSaved, 943, kSaved, kOutputUnitTextElements},
};

// The relation expressions: action code with the records it acts on.
// 850 func1_TARGET_MODE
constexpr UINT kTargetModeCode2[] = {868, 870, 871, 873, 874, 876, 877, 878, 882};
constexpr RelationGroup kTargetModeRelation[] = {{2, kTargetModeCode2}};

// 877 func1_OUTPUT_SCALE_UNIT
constexpr UINT kOutputScaleUnitCode64[] = {874, 876, 893, 896, 899, 902, 905};
constexpr RelationGroup kOutputScaleUnitRelation[] = {{64, kOutputScaleUnitCode64}};

// Analog input block 1: the parameters. Values "unit of 877" are shown in the unit that
// func1_OUTPUT_SCALE_UNIT holds.
std::span<const ParameterRow> Block1Parameters()
{
    static const ParameterRow kParameters[] = {
        // id, name, type, access, values, default, range, unit, relation, after-store rule
        {826, "func1_BLK_RESERVE", VT_UI1, kRead, Enum(kReservedValueList), 250},
        {828, "func1_BLK_OBJECT", VT_UI1, kRead, Enum(kFunctionBlockObjectList), 2},
        {829, "func1_BLK_PARENT_CLASS", VT_UI1, kRead, Enum(kInputParentClassList), 1},
        {830, "func1_BLK_CLASS", VT_UI1, kRead, Enum(kAnalogInputClassList), 1},
        {831, "func1_BLK_DD_REFRENCE", VT_UI4, kRead, {}, 0},
        {832, "func1_BLK_DD_REV", VT_UI2, kRead, {}, 0},
        {833, "func1_BLK_PROFILE", VT_UI2, kRead, Enum(kProfileClassList), 16386},
        {834, "func1_BLK_PROFILE_REV", VT_UI2, kRead, Enum(kProfileRevisionList), 768},
        {835, "func1_BLK_EXECUTION_TIME", VT_UI1, kRead, {}, 0},
        {836, "func1_BLK_NUM_PARAMETERS", VT_UI2, kRead, {}, 0},
        {837, "func1_BLK_INDEX_VIEW_1", VT_UI2, kRead, {}, 0},
        {838, "func1_BLK_NUM_VIEW_LISTS", VT_UI1, kRead, {}, 0},
        {839, "func1_STATIC_REVISION", VT_UI2, kRead, {}, 0},
        {841, "func1_TAG_DESCRIPTION", VT_BSTR, kReadWrite, {}, "", Length(32)},
        {844, "func1_STRATEGY", VT_UI2, kReadWrite, {}, 0},
        {847, "func1_ALERT_KEY", VT_UI1, kReadWrite, {}, 0},
        {850, "func1_TARGET_MODE", VT_UI1, kReadWrite, Enum(kAnalogInputModeList), 8, {}, {}, kTargetModeRelation},
        {853, "func1_ACTUAL_MODE", VT_UI1, kReadNotSaved, Enum(kAnalogInputModeList), 8},
        {855, "func1_PERMITTED_MODE", VT_UI1, kReadNotSaved, Bits(kAnalogInputModeList), 136},
        {856, "func1_NORMAL_MODE", VT_UI1, kReadNotSaved, Enum(kAnalogInputModeList), 8},
        {857, "func1_CURRENT_STATE_ALARM_SUM", VT_UI2, kReadNotSaved, Bits(kAnalogInputAlarmBitList), 0},
        {859, "func1_UNACKNOWLEDGED_STATE_ALARM_SUM", VT_UI2, kReadNotSaved, Bits(kAnalogInputAlarmBitList), 0},
        {860, "func1_UNREPORTED_STATE_ALARM_SUM", VT_UI2, kReadNotSaved, Bits(kAnalogInputAlarmBitList), 0},
        {861, "func1_DISABLED_STATE_ALARM_SUM", VT_UI2, kReadNotSaved, Bits(kAnalogInputAlarmBitList), 0},
        {862, "func1_BATCH_ID", VT_UI4, kReadWrite, {}, 0},
        {865, "func1_BATCH_UNIT", VT_UI2, kReadWrite, {}, 0},
        {866, "func1_BATCH_OPERATION", VT_UI2, kReadWrite, {}, 0},
        {867, "func1_BATCH_PHASE", VT_UI2, kReadWrite, {}, 0},
        {868, "func1_OUT_VALUE", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(877)},
        {870, "func1_OUT_STATUS", VT_UI1, kReadNotSaved, Enum(kStatusCodeList), 0},
        {871, "func1_PV_SCALE_UPPER", VT_R4, kReadWrite, {}, 100},
        {873, "func1_PV_SCALE_LOWER", VT_R4, kReadWrite, {}, 0},
        {874, "func1_OUTPUT_SCALE_LOWER_VALUE", VT_R4, kReadWrite, {}, 0, {}, UnitOf(877)},
        {876, "func1_OUTPUT_SCALE_UPPER_VALUE", VT_R4, kReadWrite, {}, 100, {}, UnitOf(877)},
        {877, "func1_OUTPUT_SCALE_UNIT", VT_UI2, kReadWrite, Enum(UnitCodeList()), 1001, {}, {},
             kOutputScaleUnitRelation},
        {878, "func1_OUTPUT_SCALE_DECIMAL_POINT", VT_UI1, kReadWrite, Enum(kDecimalPointList), 1},
        {879, "func1_LIN_TYPE", VT_UI1, kReadWrite, Enum(kLinearTypeList), 0},
        {882, "func1_CHANNEL", VT_UI2, kReadWrite, Enum(kAnalogInputChannelList), 281},
        {884, "func1_PV_FTIME", VT_R4, kReadWrite, {}, 0, Range(0, 500), UnitText("s")},
        {887, "func1_FSAFE_TYPE", VT_UI1, kReadWrite, Enum(kFailSafeTypeList), 1},
        {890, "func1_FSAFE_VALUE", VT_R4, kReadWrite, {}, 0},
        {893, "func1_LIMIT_HYSTERESIS", VT_R4, kReadWrite, {}, 5, {}, UnitOf(877)},
        {896, "func1_LIMIT_HI_HI", VT_R4, kReadWrite, {}, 100, {}, UnitOf(877)},
        {899, "func1_LIMIT_HI", VT_R4, kReadWrite, {}, 100, {}, UnitOf(877)},
        {902, "func1_LIMIT_LO", VT_R4, kReadWrite, {}, 0, {}, UnitOf(877)},
        {905, "func1_LIMIT_LO_LO", VT_R4, kReadWrite, {}, 0, {}, UnitOf(877)},
        {908, "func1_HI_HI_ALM_UNACKNOWLEDGED", VT_UI1, kReadNotSaved, {}, 0},
        {910, "func1_HI_HI_ALM_STATE", VT_UI1, kReadNotSaved, Enum(kHiHiAlarmStateList), 0},
        {911, "func1_HI_HI_ALM_TIMESTAMP_HIGH", VT_UI4, kReadNotSaved, {}, 0},
        {912, "func1_HI_HI_ALM_TIMESTAMP_LOW", VT_UI4, kReadNotSaved, {}, 0},
        {913, "func1_HI_HI_ALM_SUBCODE", VT_UI2, kReadNotSaved, {}, 0},
        {914, "func1_HI_HI_ALM_VALUE", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(877)},
        {915, "func1_HI_ALM_UNACKNOWLEDGED", VT_UI1, kReadNotSaved, {}, 0},
        {917, "func1_HI_ALM_STATE", VT_UI1, kReadNotSaved, Enum(kHiAlarmStateList), 0},
        {918, "func1_HI_ALM_TIMESTAMP_HIGH", VT_UI4, kReadNotSaved, {}, 0},
        {919, "func1_HI_ALM_TIMESTAMP_LOW", VT_UI4, kReadNotSaved, {}, 0},
        {920, "func1_HI_ALM_SUBCODE", VT_UI2, kReadNotSaved, {}, 0},
        {921, "func1_HI_ALM_VALUE", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(877)},
        {922, "func1_LO_ALM_UNACKNOWLEDGED", VT_UI1, kReadNotSaved, {}, 0},
        {924, "func1_LO_ALM_STATE", VT_UI1, kReadNotSaved, Enum(kLoAlarmStateList), 0},
        {925, "func1_LO_ALM_TIMESTAMP_HIGH", VT_UI4, kReadNotSaved, {}, 0},
        {926, "func1_LO_ALM_TIMESTAMP_LOW", VT_UI4, kReadNotSaved, {}, 0},
        {927, "func1_LO_ALM_SUBCODE", VT_UI2, kReadNotSaved, {}, 0},
        {928, "func1_LO_ALM_VALUE", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(877)},
        {929, "func1_LO_LO_ALM_UNACKNOWLEDGED", VT_UI1, kReadNotSaved, {}, 0},
        {931, "func1_LO_LO_ALM_STATE", VT_UI1, kReadNotSaved, Enum(kLoLoAlarmStateList), 0},
        {932, "func1_LO_LO_ALM_TIMESTAMP_HIGH", VT_UI4, kReadNotSaved, {}, 0},
        {933, "func1_LO_LO_ALM_TIMESTAMP_LOW", VT_UI4, kReadNotSaved, {}, 0},
        {934, "func1_LO_LO_ALM_SUBCODE", VT_UI2, kReadNotSaved, {}, 0},
        {935, "func1_LO_LO_ALM_VALUE", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(877)},
        {936, "func1_SIMULATION_VALUE", VT_R4, kReadWrite, {}, 0},
        {939, "func1_SIMULATION_STATUS", VT_UI1, kReadWrite, Enum(kStatusCodeList), 0},
        {940, "func1_SIMULATION_ENABLED", VT_UI1, kReadWrite, Enum(kDisabledEnabledList), 0},
        {941, "func1_OUTPUT_UNIT_TEXT", VT_BSTR, kReadWrite, {}, "", Length(16)},
    };
    return kParameters;
}

// Catalogue order of block 1: ascending, with the write records numbered after the blocks
// (1072 to 1074) standing behind their read records.
constexpr IdRun kBlock1Order[] = {
    {826, 872}, {1072, 1072}, {873, 875}, {1073, 1073}, {876, 883}, {1074, 1074}, {884, 943},
};

// ------------------------------------------------------------------ block 2 from block 1

// Block 1's ids 826 to 943 become 944 to 1061 in block 2; its write records 1072 to 1074
// become 1075 to 1077.
constexpr LONG kBlock1First = 826;
constexpr LONG kBlock1Last = 943;
constexpr LONG kBlockIdShift = 118;
constexpr LONG kBlock1ExtraFirst = 1072;
constexpr LONG kBlock1ExtraLast = 1074;
constexpr LONG kExtraIdShift = 3;

constexpr std::string_view kBlock1Prefix = "func1_";
constexpr std::string_view kBlock2Prefix = "func2_";

// func2_CHANNEL selects "Sensor 1 Value" where func1_CHANNEL selects "Primary Value".
constexpr LONG kBlock2ChannelId = 1000;
constexpr double kBlock2ChannelDefault = 283;

LONG Block2Id(LONG block1Id)
{
    if (block1Id >= kBlock1First && block1Id <= kBlock1Last) {
        return block1Id + kBlockIdShift;
    }
    if (block1Id >= kBlock1ExtraFirst && block1Id <= kBlock1ExtraLast) {
        return block1Id + kExtraIdShift;
    }
    return block1Id;
}

// The name with block 2's prefix in place of block 1's first occurrence.
std::string Block2Name(std::string_view name)
{
    std::string text(name);
    const std::size_t at = text.find(kBlock1Prefix);
    if (at != std::string::npos) {
        text.replace(at, kBlock1Prefix.size(), kBlock2Prefix);
    }
    return text;
}

RelationColumn Block2Relation(GeneratedBlock& block, RelationColumn relation)
{
    if (relation.empty()) {
        return {};
    }
    std::vector<RelationGroup> groups;
    for (const RelationGroup& group : relation) {
        std::vector<UINT> targets;
        for (UINT target : group.targets) {
            targets.push_back(static_cast<UINT>(Block2Id(static_cast<LONG>(target))));
        }
        groups.push_back({group.code, block.KeepNumbers(std::move(targets))});
    }
    return block.KeepRelation(std::move(groups));
}

void BuildBlock2(GeneratedBlock& block)
{
    for (const TransferRecordRow& row : kRecords) {
        std::vector<ElementEntry> elements;
        for (const ElementEntry& element : row.elements) {
            elements.push_back({Block2Id(element.id), element.bytes});
        }
        TransferRecordRow copy = row;
        copy.readId = Block2Id(row.readId);
        copy.readName = block.KeepText(Block2Name(row.readName));
        copy.writeId = Block2Id(row.writeId);
        copy.elements = block.KeepElements(std::move(elements));
        block.records.push_back(copy);
    }
    for (const ParameterRow& row : Block1Parameters()) {
        ParameterRow copy = row;
        copy.id = Block2Id(row.id);
        copy.name = block.KeepText(Block2Name(row.name));
        copy.unit.unitId = Block2Id(row.unit.unitId);
        copy.relation = Block2Relation(block, row.relation);
        if (copy.id == kBlock2ChannelId) {
            copy.defaultValue = kBlock2ChannelDefault;
        }
        block.parameters.push_back(copy);
    }
    for (const IdRun& run : kBlock1Order) {
        block.order.push_back({Block2Id(run.first), Block2Id(run.last)});
    }
}

const GeneratedBlock& Block2Tables()
{
    // Built in place once: the rows point into the block's own storage.
    static GeneratedBlock block;
    static const bool built = [] {
        BuildBlock2(block);
        return true;
    }();
    (void)built;
    return block;
}

}  // namespace

BlockTable AnalogInput1BlockTable()
{
    return {kBlockClassFunction, 1, kRecords, Block1Parameters(), kBlock1Order};
}

BlockTable AnalogInput2BlockTable()
{
    const GeneratedBlock& block = Block2Tables();
    return {kBlockClassFunction, 2, block.records, block.parameters, block.order};
}

}  // namespace k7140
