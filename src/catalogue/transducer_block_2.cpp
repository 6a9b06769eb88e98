// Transducer block 2 b(1,2): the custom linearizations that transducer block 1 uses for
// the sensor types "Custom defined TC", "Custom defined RTD" and "Linearization table".
//
// The block header, the block settings and the settings of the polynomials and the table
// are written out as tables; the eleven polynomial records are one row each, from which
// their coefficients are generated; the fifty table points follow one rule.
#include <string>

#include "catalogue/catalogue_rows.h"
#include "catalogue/enumeration_lists.h"
#include "catalogue/generated_block.h"

namespace k7140 {

namespace {

// The records of the block header, the block settings, the custom-polynomial settings
// and the table settings, with the parameters they pack in byte order.
constexpr ElementEntry kBlockElements[] = {
    {553, 1}, {555, 1}, {556, 1}, {557, 1}, {558, 4}, {559, 2}, {560, 2}, {561, 2}, {562, 1}, {563, 2},
    {564, 2}, {565, 1},
};
constexpr ElementEntry kStaticRevisionElements[] = {{566, 2}};
constexpr ElementEntry kTagDescriptionElements[] = {{568, 32}};
constexpr ElementEntry kStrategyElements[] = {{571, 2}};
constexpr ElementEntry kAlertKeyElements[] = {{574, 1}};
constexpr ElementEntry kTargetModeElements[] = {{577, 1}};
constexpr ElementEntry kModeElements[] = {{580, 1}, {582, 1}, {583, 1}};
constexpr ElementEntry kAlarmSumElements[] = {{584, 2}, {586, 2}, {587, 2}, {588, 2}};
constexpr ElementEntry kCustomTcNameElements[] = {{589, 20}};
constexpr ElementEntry kCustomTcPolyCountElements[] = {{592, 1}};
constexpr ElementEntry kCustomTcMinInElements[] = {{595, 4}};
constexpr ElementEntry kCustomTcMinOutElements[] = {{598, 4}};
constexpr ElementEntry kCustomTcMaxOutElements[] = {{601, 4}};
constexpr ElementEntry kCustomRtdNameElements[] = {{604, 20}};
constexpr ElementEntry kCustomRtdPolyCountElements[] = {{607, 1}};
constexpr ElementEntry kCustomRtdMinInElements[] = {{610, 4}};
constexpr ElementEntry kCustomRtdMinOutElements[] = {{613, 4}};
constexpr ElementEntry kCustomRtdMaxOutElements[] = {{616, 4}};
constexpr ElementEntry kTabMinNumberElements[] = {{619, 1}};
constexpr ElementEntry kTabMaxNumberElements[] = {{621, 1}};
constexpr ElementEntry kTabActualNumberElements[] = {{623, 1}};

constexpr TransferRecordRow kSettingRecords[] = {
    // index, length, read record, its name, saved, write record, saved, elements
    {0, 20, 554, "___R_read_trans2_BLOCK", kSaved, kNoWriteRecord, kSaved, kBlockElements},
    {1, 2, 567, "___R_read_trans2_STATIC_REVISION", kSaved, kNoWriteRecord, kSaved, kStaticRevisionElements},
    {2, 32, 569, "___R_read_trans2_TAG_DESCRIPTION", kSaved, 570, kSaved, kTagDescriptionElements},
    {3, 2, 572, "___R_read_trans2_STRATEGY", kSaved, 573, kSaved, kStrategyElements},
    {4, 1, 575, "___R_read_trans2_ALERT_KEY", kSaved, 576, kSaved, kAlertKeyElements},
    {5, 1, 578, "___R_read_trans2_TARGET_MODE", kSaved, 579, kSaved, kTargetModeElements},
    {6, 3, 581, "___R_read_trans2_MODE", kNotSaved, kNoWriteRecord, kSaved, kModeElements},
    {7, 8, 585, "___R_read_trans2_ALARM_SUM", kSaved, kNoWriteRecord, kSaved, kAlarmSumElements},
    {8, 20, 590, "___R_read_trans2_CUSTOM_TC_NAME", kSaved, 591, kSaved, kCustomTcNameElements},
    {9, 1, 593, "___R_read_trans2_CUSTOM_TC_POLY_COUNT", kSaved, 594, kSaved, kCustomTcPolyCountElements},
    {10, 4, 596, "___R_read_trans2_CUSTOM_TC_MIN_IN", kSaved, 597, kSaved, kCustomTcMinInElements},
    {11, 4, 599, "___R_read_trans2_CUSTOM_TC_MIN_OUT", kSaved, 600, kSaved, kCustomTcMinOutElements},
    {12, 4, 602, "___R_read_trans2_CUSTOM_TC_MAX_OUT", kSaved, 603, kSaved, kCustomTcMaxOutElements},
    {19, 20, 605, "___R_read_trans2_CUSTOM_RTD_NAME", kSaved, 606, kSaved, kCustomRtdNameElements},
    {20, 1, 608, "___R_read_trans2_CUSTOM_RTD_POLY_COUNT", kSaved, 609, kSaved, kCustomRtdPolyCountElements},
    {21, 4, 611, "___R_read_trans2_CUSTOM_RTD_MIN_IN", kSaved, 612, kSaved, kCustomRtdMinInElements},
    {22, 4, 614, "___R_read_trans2_CUSTOM_RTD_MIN_OUT", kSaved, 615, kSaved, kCustomRtdMinOutElements},
    {23, 4, 617, "___R_read_trans2_CUSTOM_RTD_MAX_OUT", kSaved, 618, kSaved, kCustomRtdMaxOutElements},
    {29, 1, 620, "___R_read_trans2_TAB_MIN_NUMBER", kSaved, kNoWriteRecord, kSaved, kTabMinNumberElements},
    {30, 1, 622, "___R_read_trans2_TAB_MAX_NUMBER", kSaved, kNoWriteRecord, kSaved, kTabMaxNumberElements},
    {31, 1, 624, "___R_read_trans2_TAB_ACTUAL_NUMBER", kSaved, 625, kSaved, kTabActualNumberElements},
};

// The relation expressions: action code with the records it acts on.
// 592 trans2_CUSTOM_TC_POLY_COUNT
constexpr UINT kCustomTcPolyCountCode16[] = {
    200, 215, 220, 225, 228, 233, 234, 239, 240, 245, 203, 216, 221, 229, 235, 241, 206, 217, 222, 230, 236,
    242, 209, 218, 223, 231, 237, 243, 212, 219, 224, 232, 238, 244, 1095, 1096, 1097, 1098, 1099, 1100,
};
constexpr UINT kCustomTcPolyCountCode4[] = {7, 20, 21, 22, 23, 24, 25};
constexpr RelationGroup kCustomTcPolyCountRelation[] = {
    {16, kCustomTcPolyCountCode16}, {4, kCustomTcPolyCountCode4},
};

// 607 trans2_CUSTOM_RTD_POLY_COUNT
constexpr UINT kCustomRtdPolyCountCode16[] = {
    246, 261, 266, 271, 276, 281, 249, 262, 267, 272, 277, 282, 252, 263, 268, 273, 278, 283, 255, 264, 269,
    274, 279, 284, 258, 265, 270, 275, 280, 285, 1090, 1091, 1092, 1093, 1094,
};
constexpr UINT kCustomRtdPolyCountCode4[] = {6, 15, 16, 17, 18, 19};
constexpr RelationGroup kCustomRtdPolyCountRelation[] = {
    {16, kCustomRtdPolyCountCode16}, {4, kCustomRtdPolyCountCode4},
};

// 623 trans2_TAB_ACTUAL_NUMBER
constexpr UINT kTabActualNumberCode16[] = {
    626, 629, 630, 633, 634, 637, 638, 641, 642, 645, 646, 649, 650, 653, 654, 657, 658, 661, 662, 665, 666,
    669, 670, 673, 674, 677, 678, 681, 682, 685, 686, 689, 690, 693, 694, 697, 698, 701, 702, 705, 706, 709,
    710, 713, 714, 717, 718, 721, 722, 725, 726, 729, 730, 733, 734, 737, 738, 741, 742, 745, 746, 749, 750,
    753, 754, 757, 758, 761, 762, 765, 766, 769, 770, 773, 774, 777, 778, 781, 782, 785, 786, 789, 790, 793,
    794, 797, 798, 801, 802, 805, 806, 809, 810, 813, 814, 817, 818, 821, 822, 825,
};
constexpr RelationGroup kTabActualNumberRelation[] = {{16, kTabActualNumberCode16}};

// The parameters of the header and the settings.
constexpr ParameterRow kSettingParameters[] = {
    // id, name, type, access, values, default, range, unit, relation, after-store rule
    {553, "trans2_BLK_RESERVE", VT_UI1, kRead, Enum(kReservedValueList), 250},
    {555, "trans2_BLK_OBJECT", VT_UI1, kRead, Enum(kTransducerBlockObjectList), 3},
    {556, "trans2_BLK_PARENT_CLASS", VT_UI1, kRead, Enum(kLinearizationParentClassList), 240},
    {557, "trans2_BLK_CLASS", VT_UI1, kRead, Enum(kTransducerClassList), 1},
    {558, "trans2_BLK_DD_REFRENCE", VT_UI4, kRead, {}, 0},
    {559, "trans2_BLK_DD_REV", VT_UI2, kRead, {}, 0},
    {560, "trans2_BLK_PROFILE", VT_UI2, kRead, Enum(kProfileClassList), 16386},
    {561, "trans2_BLK_PROFILE_REV", VT_UI2, kRead, Enum(kProfileRevisionList), 768},
    {562, "trans2_BLK_EXECUTION_TIME", VT_UI1, kRead, {}, 0},
    {563, "trans2_BLK_NUM_PARAMETERS", VT_UI2, kRead, {}, 0},
    {564, "trans2_BLK_INDEX_VIEW_1", VT_UI2, kRead, {}, 0},
    {565, "trans2_BLK_NUM_VIEW_LISTS", VT_UI1, kRead, {}, 0},
    {566, "trans2_STATIC_REVISION", VT_UI2, kRead, {}, 0},
    {568, "trans2_TAG_DESCRIPTION", VT_BSTR, kReadWrite, {}, "", Length(32)},
    {571, "trans2_STRATEGY", VT_UI2, kReadWrite, {}, 0},
    {574, "trans2_ALERT_KEY", VT_UI1, kReadWrite, {}, 0},
    {577, "trans2_TARGET_MODE", VT_UI1, kReadWrite, Enum(kAutoModeList), 8},
    {580, "trans2_ACTUAL_MODE", VT_UI1, kReadNotSaved, Enum(kAutoModeList), 8},
    {582, "trans2_PERMITTED_MODE", VT_UI1, kReadNotSaved, Bits(kAutoModeList), 8},
    {583, "trans2_NORMAL_MODE", VT_UI1, kReadNotSaved, Enum(kNormalModeList), 8},
    {584, "trans2_CURRENT_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
    {586, "trans2_UNACKNOWLEDGED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
    {587, "trans2_UNREPORTED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
    {588, "trans2_DISABLED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
    {589, "trans2_CUSTOM_TC_NAME", VT_BSTR, kReadWrite, {}, "Linear TC; No RJ", Length(20)},
    {592, "trans2_CUSTOM_TC_POLY_COUNT", VT_UI1, kReadWrite, {}, 1, Range(1, 5), {}, kCustomTcPolyCountRelation},
    {595, "trans2_CUSTOM_TC_MIN_IN", VT_R4, kReadWrite, {}, -800000, {}, UnitText("µV")},
    {598, "trans2_CUSTOM_TC_MIN_OUT", VT_R4, kReadWrite, {}, 0, {}, UnitText("°C")},
    {601, "trans2_CUSTOM_TC_MAX_OUT", VT_R4, kReadWrite, {}, 1000, {}, UnitText("°C")},
    {604, "trans2_CUSTOM_RTD_NAME", VT_BSTR, kReadWrite, {}, "Linear RTD", Length(20)},
    {607, "trans2_CUSTOM_RTD_POLY_COUNT", VT_UI1, kReadWrite, {}, 1, Range(1, 5), {}, kCustomRtdPolyCountRelation},
    {610, "trans2_CUSTOM_RTD_MIN_IN", VT_R4, kReadWrite, {}, 0, {}, UnitText("Ohm")},
    {613, "trans2_CUSTOM_RTD_MIN_OUT", VT_R4, kReadWrite, {}, 0, {}, UnitText("°C")},
    {616, "trans2_CUSTOM_RTD_MAX_OUT", VT_R4, kReadWrite, {}, 1000, {}, UnitText("°C")},
    {619, "trans2_TAB_MIN_NUMBER", VT_UI1, kRead, {}, 10},
    {621, "trans2_TAB_MAX_NUMBER", VT_UI1, kRead, {}, 50},
    {623, "trans2_TAB_ACTUAL_NUMBER", VT_UI1, kReadWrite, {}, 11, Range(10, 50), {}, kTabActualNumberRelation},
};

// ------------------------------------------------------------------ custom polynomials

// One DP-V1 record of a custom polynomial, read and written whole: its coefficients are
// floats, read and writable, in byte order "OHM", "A4", "A3", "A2", "A1", "A0" (the
// reference-junction polynomial has "A3" to "A0" only).
struct PolynomialRow {
    std::string_view record;       // read record "___R_read_trans2_CUSTOM_" + record
    std::string_view coefficient;  // parameter "trans2_CUSTOM_POLY_" + coefficient + "_" + name
    LONG index = 0;
    LONG readId = 0;
    LONG writeId = 0;
    std::vector<LONG> ids;     // the coefficients in byte order
    double ohmDefault = 0;     // default of the "OHM" limit
    const char* ohmUnit = nullptr;
    double a1Default = 0;      // default of "A1"; every other coefficient defaults to 0
};

std::span<const PolynomialRow> PolynomialRows()
{
    static const PolynomialRow kRows[] = {
        // record, coefficients, index, read, write, elements in byte order, OHM default and unit, A1 default
        {"TC_POLY_1", "TC1", 13, 201, 202, {200, 215, 220, 228, 234, 240}, 30000, "µV", 1},
        {"TC_POLY_2", "TC2", 14, 204, 205, {203, 216, 221, 229, 235, 241}, 60000, "µV", 1},
        {"TC_POLY_3", "TC3", 15, 207, 208, {206, 217, 222, 230, 236, 242}, 90000, "µV", 1},
        {"TC_POLY_4", "TC4", 16, 210, 211, {209, 218, 223, 231, 237, 243}, 120000, "µV", 1},
        {"TC_POLY_5", "TC5", 17, 213, 214, {212, 219, 224, 232, 238, 244}, 150000, "µV", 1},
        {"TC_RJ_POLY", "TC_RJ", 18, 226, 227, {225, 233, 239, 245}, 0, nullptr, 0},
        {"RTD_POLY_1", "RTD1", 24, 247, 248, {246, 261, 266, 271, 276, 281}, 2000, "Ohm", 1},
        {"RTD_POLY_2", "RTD2", 25, 250, 251, {249, 262, 267, 272, 277, 282}, 4000, "Ohm", 1},
        {"RTD_POLY_3", "RTD3", 26, 253, 254, {252, 263, 268, 273, 278, 283}, 6000, "Ohm", 1},
        {"RTD_POLY_4", "RTD4", 27, 256, 257, {255, 264, 269, 274, 279, 284}, 8000, "Ohm", 1},
        {"RTD_POLY_5", "RTD5", 28, 259, 260, {258, 265, 270, 275, 280, 285}, 10000, "Ohm", 1},
    };
    return kRows;
}

constexpr std::string_view kCoefficientNames[] = {"OHM", "A4", "A3", "A2", "A1", "A0"};
constexpr LONG kCoefficientBytes = 4;

void AddPolynomials(GeneratedBlock& block)
{
    for (const PolynomialRow& row : PolynomialRows()) {
        const std::size_t count = row.ids.size();
        const std::span<const std::string_view> names =
            std::span(kCoefficientNames).subspan(std::size(kCoefficientNames) - count);
        std::vector<ElementEntry> elements;
        for (std::size_t i = 0; i < count; ++i) {
            elements.push_back({row.ids[i], kCoefficientBytes});
            ParameterRow parameter{row.ids[i],
                                   block.KeepText("trans2_CUSTOM_POLY_" + std::string(row.coefficient) + "_" +
                                                  std::string(names[i])),
                                   VT_R4, kReadWrite};
            if (names[i] == "OHM") {
                parameter.defaultValue = row.ohmDefault;
                parameter.unit = UnitText(row.ohmUnit);
            } else if (names[i] == "A1") {
                parameter.defaultValue = row.a1Default;
            }
            block.parameters.push_back(parameter);
        }
        block.records.push_back({row.index, static_cast<LONG>(count) * kCoefficientBytes, row.readId,
                                 block.KeepText("___R_read_trans2_CUSTOM_" + std::string(row.record)), kSaved,
                                 row.writeId, kSaved, block.KeepElements(std::move(elements))});
    }
}

// ------------------------------------------------------------------ linearization table

// Point n (1 to 50) lives in the record at index 31 + n: X then Y, floats, read and
// writable. In catalogue order each point is X, read record, write record, Y.
constexpr LONG kTablePoints = 50;
constexpr LONG kFirstTableIndex = 31;
constexpr LONG kFirstTableId = 626;
constexpr LONG kTableIdStep = 4;
// The first eleven points run from (0, 0) to (10000, 1000); the others are 0.
constexpr LONG kDefinedTablePoints = 11;
constexpr double kTableXStep = 1000;
constexpr double kTableYStep = 100;

void AddTablePoints(GeneratedBlock& block)
{
    for (LONG n = 1; n <= kTablePoints; ++n) {
        const LONG x = kFirstTableId + kTableIdStep * (n - 1);
        const LONG read = x + 1;
        const LONG write = x + 2;
        const LONG y = x + 3;
        const bool defined = n <= kDefinedTablePoints;
        const std::string number = std::to_string(n);
        block.parameters.push_back({x, block.KeepText("trans2_TAB_X" + number), VT_R4, kReadWrite, {},
                                    defined ? kTableXStep * (n - 1) : 0.0});
        block.parameters.push_back({y, block.KeepText("trans2_TAB_Y" + number), VT_R4, kReadWrite, {},
                                    defined ? kTableYStep * (n - 1) : 0.0});
        block.records.push_back({kFirstTableIndex + n, 8, read,
                                 block.KeepText("___R_read_trans2_TAB_X_Y_VALUE" + number), kSaved, write, kSaved,
                                 block.KeepElements({{x, 4}, {y, 4}})});
    }
}

const GeneratedBlock& Transducer2Tables()
{
    // Built in place once: the rows point into the block's own storage.
    static GeneratedBlock block;
    static const bool built = [] {
        block.records.assign(std::begin(kSettingRecords), std::end(kSettingRecords));
        block.parameters.assign(std::begin(kSettingParameters), std::end(kSettingParameters));
        AddPolynomials(block);
        AddTablePoints(block);
        return true;
    }();
    (void)built;
    return block;
}

// Catalogue order: ascending ids, the polynomial coefficients (200 to 285) in their own
// place before the physical block.
constexpr IdRun kOrder[] = {{200, 285}, {553, 825}};

}  // namespace

BlockTable Transducer2BlockTable()
{
    const GeneratedBlock& block = Transducer2Tables();
    return {kBlockClassTransducer, 2, block.records, block.parameters, kOrder};
}

}  // namespace k7140
