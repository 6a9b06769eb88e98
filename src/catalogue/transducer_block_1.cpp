// Transducer block 1 b(1,1): the temperature transducer with the primary value and its
// unit, two sensor inputs, the reference junction, the internal temperature and the
// sensor calibration of both sensors.
#include "catalogue/catalogue_rows.h"
#include "catalogue/enumeration_lists.h"

namespace k7140 {

namespace {

// The DP-V1 records of the block with the parameters they pack, in byte order. The two
// calibration-date records come first in the catalogue (ids 286 to 301); the second
// sensor's calibration values travel in records numbered after the blocks (1064 to 1071).
constexpr ElementEntry kBlockElements[] = {
    {381, 1}, {383, 1}, {384, 1}, {385, 1}, {386, 4}, {387, 2}, {388, 2}, {389, 2}, {390, 1}, {391, 2},
    {392, 2}, {393, 1},
};
constexpr ElementEntry kStaticRevisionElements[] = {{394, 2}};
constexpr ElementEntry kTagDescriptionElements[] = {{396, 32}};
constexpr ElementEntry kStrategyElements[] = {{399, 2}};
constexpr ElementEntry kAlertKeyElements[] = {{402, 1}};
constexpr ElementEntry kTargetModeElements[] = {{405, 1}};
constexpr ElementEntry kModeElements[] = {{408, 1}, {410, 1}, {411, 1}};
constexpr ElementEntry kAlarmSumElements[] = {{412, 2}, {414, 2}, {415, 2}, {416, 2}};
constexpr ElementEntry kPrimaryValueElements[] = {{417, 4}, {419, 1}};
constexpr ElementEntry kPrimaryValueUnitElements[] = {{420, 2}};
constexpr ElementEntry kSecondaryValue1Elements[] = {{423, 4}, {425, 1}};
constexpr ElementEntry kSecondaryValue2Elements[] = {{426, 4}, {428, 1}};
constexpr ElementEntry kSensorMeasTypeElements[] = {{429, 1}};
constexpr ElementEntry kLinType1Elements[] = {{432, 1}};
constexpr ElementEntry kBias1Elements[] = {{435, 4}};
constexpr ElementEntry kBias2Elements[] = {{438, 4}};
constexpr ElementEntry kUpperSensorLimit1Elements[] = {{441, 4}};
constexpr ElementEntry kLowerSensorLimit1Elements[] = {{443, 4}};
constexpr ElementEntry kInputFaultGenElements[] = {{445, 1}};
constexpr ElementEntry kInputFault1Elements[] = {{447, 1}};
constexpr ElementEntry kInputFault2Elements[] = {{449, 1}};
constexpr ElementEntry kSensorWireCheck1Elements[] = {{451, 1}};
constexpr ElementEntry kSensorWireCheck2Elements[] = {{454, 1}};
constexpr ElementEntry kMaxSensorValue1Elements[] = {{457, 4}};
constexpr ElementEntry kMinSensorValue1Elements[] = {{460, 4}};
constexpr ElementEntry kMaxSensorValue2Elements[] = {{463, 4}};
constexpr ElementEntry kMinSensorValue2Elements[] = {{466, 4}};
constexpr ElementEntry kRjTempElements[] = {{469, 4}};
constexpr ElementEntry kRjTypeElements[] = {{471, 1}};
constexpr ElementEntry kExternalRjValueElements[] = {{474, 4}};
constexpr ElementEntry kSensorConnection1Elements[] = {{477, 1}};
constexpr ElementEntry kCompWire1Elements[] = {{480, 4}};
constexpr ElementEntry kCompWire2Elements[] = {{483, 4}};
constexpr ElementEntry kSensorConnection2Elements[] = {{486, 1}};
constexpr ElementEntry kLowerSensorLimit2Elements[] = {{489, 4}};
constexpr ElementEntry kUpperSensorLimit2Elements[] = {{491, 4}};
constexpr ElementEntry kLinType2Elements[] = {{493, 1}};
constexpr ElementEntry kRjCompWireElements[] = {{496, 4}};
constexpr ElementEntry kRjFaultElements[] = {{499, 1}};
constexpr ElementEntry kSensorWireCheckRjElements[] = {{501, 1}};
constexpr ElementEntry kInternTempElements[] = {{504, 4}, {506, 1}};
constexpr ElementEntry kCalPointLo1Elements[] = {{507, 4}};
constexpr ElementEntry kCalActualLo1Elements[] = {{510, 4}};
constexpr ElementEntry kCalPointHi1Elements[] = {{513, 4}};
constexpr ElementEntry kCalActualHi1Elements[] = {{516, 4}};
constexpr ElementEntry kSensorCalMethod1Elements[] = {{519, 1}};
constexpr ElementEntry kSensorCalLoc1Elements[] = {{522, 32}};
constexpr ElementEntry kSensorCalDate1Elements[] = {
    {286, 2}, {289, 1}, {290, 1}, {291, 1}, {292, 1}, {293, 1},
};
constexpr ElementEntry kSensorCalWho1Elements[] = {{525, 32}};
constexpr ElementEntry kCalPointLo2Elements[] = {{528, 4}};
constexpr ElementEntry kCalActualLo2Elements[] = {{529, 4}};
constexpr ElementEntry kCalPointHi2Elements[] = {{530, 4}};
constexpr ElementEntry kCalActualHi2Elements[] = {{531, 4}};
constexpr ElementEntry kSensorCalMethod2Elements[] = {{532, 1}};
constexpr ElementEntry kSensorCalLoc2Elements[] = {{535, 32}};
constexpr ElementEntry kSensorCalDate2Elements[] = {
    {294, 2}, {297, 1}, {298, 1}, {299, 1}, {300, 1}, {301, 1},
};
constexpr ElementEntry kSensorCalWho2Elements[] = {{538, 32}};
constexpr ElementEntry kHwErrorElements[] = {{541, 1}};
constexpr ElementEntry kCableRes1Elements[] = {{543, 4}};
constexpr ElementEntry kCableRes2Elements[] = {{545, 4}};
constexpr ElementEntry kRtdxFactor1Elements[] = {{547, 2}};
constexpr ElementEntry kRtdxFactor2Elements[] = {{550, 2}};

constexpr TransferRecordRow kRecords[] = {
    // index, length, read record, its name, saved, write record, saved, elements
    {0, 20, 382, "___R_read_trans1_BLOCK", kSaved, kNoWriteRecord, kSaved, kBlockElements},
    {1, 2, 395, "___R_read_trans1_STATIC_REVISION", kSaved, kNoWriteRecord, kSaved, kStaticRevisionElements},
    {2, 32, 397, "___R_read_trans1_TAG_DESCRIPTION", kSaved, 398, kSaved, kTagDescriptionElements},
    {3, 2, 400, "___R_read_trans1_STRATEGY", kSaved, 401, kSaved, kStrategyElements},
    {4, 1, 403, "___R_read_trans1_ALERT_KEY", kSaved, 404, kSaved, kAlertKeyElements},
    {5, 1, 406, "___R_read_trans1_TARGET_MODE", kSaved, 407, kSaved, kTargetModeElements},
    {6, 3, 409, "___R_read_trans1_MODE", kNotSaved, kNoWriteRecord, kSaved, kModeElements},
    {7, 8, 413, "___R_read_trans1_ALARM_SUM", kSaved, kNoWriteRecord, kSaved, kAlarmSumElements},
    {8, 5, 418, "___R_read_trans1_PRIMARY_VALUE", kNotSaved, kNoWriteRecord, kSaved, kPrimaryValueElements},
    {9, 2, 421, "___R_read_trans1_PRIMARY_VALUE_UNIT", kSaved, 422, kSaved, kPrimaryValueUnitElements},
    {10, 5, 424, "___R_read_trans1_SECONDARY_VALUE_1", kNotSaved, kNoWriteRecord, kSaved, kSecondaryValue1Elements},
    {11, 5, 427, "___R_read_trans1_SECONDARY_VALUE_2", kNotSaved, kNoWriteRecord, kSaved, kSecondaryValue2Elements},
    {12, 1, 430, "___R_read_trans1_SENSOR_MEAS_TYPE", kSaved, 431, kSaved, kSensorMeasTypeElements},
    {14, 1, 433, "___R_read_trans1_LIN_TYPE_1", kSaved, 434, kSaved, kLinType1Elements},
    {19, 4, 436, "___R_read_trans1_BIAS_1", kSaved, 437, kSaved, kBias1Elements},
    {20, 4, 439, "___R_read_trans1_BIAS_2", kSaved, 440, kSaved, kBias2Elements},
    {21, 4, 442, "___R_read_trans1_UPPER_SENSOR_LIMIT_1", kSaved, kNoWriteRecord, kSaved, kUpperSensorLimit1Elements},
    {22, 4, 444, "___R_read_trans1_LOWER_SENSOR_LIMIT_1", kSaved, kNoWriteRecord, kSaved, kLowerSensorLimit1Elements},
    {24, 1, 446, "___R_read_trans1_INPUT_FAULT_GEN", kNotSaved, kNoWriteRecord, kSaved, kInputFaultGenElements},
    {25, 1, 448, "___R_read_trans1_INPUT_FAULT_1", kNotSaved, kNoWriteRecord, kSaved, kInputFault1Elements},
    {26, 1, 450, "___R_read_trans1_INPUT_FAULT_2", kNotSaved, kNoWriteRecord, kSaved, kInputFault2Elements},
    {27, 1, 452, "___R_read_trans1_SENSOR_WIRE_CHECK_1", kSaved, 453, kSaved, kSensorWireCheck1Elements},
    {28, 1, 455, "___R_read_trans1_SENSOR_WIRE_CHECK_2", kSaved, 456, kSaved, kSensorWireCheck2Elements},
    {29, 4, 458, "___R_read_trans1_MAX_SENSOR_VALUE_1", kSaved, 459, kSaved, kMaxSensorValue1Elements},
    {30, 4, 461, "___R_read_trans1_MIN_SENSOR_VALUE_1", kSaved, 462, kSaved, kMinSensorValue1Elements},
    {31, 4, 464, "___R_read_trans1_MAX_SENSOR_VALUE_2", kSaved, 465, kSaved, kMaxSensorValue2Elements},
    {32, 4, 467, "___R_read_trans1_MIN_SENSOR_VALUE_2", kSaved, 468, kSaved, kMinSensorValue2Elements},
    {33, 4, 470, "___R_read_trans1_RJ_TEMP", kNotSaved, kNoWriteRecord, kSaved, kRjTempElements},
    {34, 1, 472, "___R_read_trans1_RJ_TYPE", kSaved, 473, kSaved, kRjTypeElements},
    {35, 4, 475, "___R_read_trans1_EXTERNAL_RJ_VALUE", kSaved, 476, kSaved, kExternalRjValueElements},
    {36, 1, 478, "___R_read_trans1_SENSOR_CONNECTION_1", kSaved, 479, kSaved, kSensorConnection1Elements},
    {37, 4, 481, "___R_read_trans1_COMP_WIRE_1", kSaved, 482, kSaved, kCompWire1Elements},
    {38, 4, 484, "___R_read_trans1_COMP_WIRE_2", kSaved, 485, kSaved, kCompWire2Elements},
    {62, 1, 487, "___R_read_trans1_SENSOR_CONNECTION_2", kSaved, 488, kSaved, kSensorConnection2Elements},
    {63, 4, 490, "___R_read_trans1_LOWER_SENSOR_LIMIT_2", kSaved, kNoWriteRecord, kSaved, kLowerSensorLimit2Elements},
    {64, 4, 492, "___R_read_trans1_UPPER_SENSOR_LIMIT_2", kSaved, kNoWriteRecord, kSaved, kUpperSensorLimit2Elements},
    {65, 1, 494, "___R_read_trans1_LIN_TYPE_2", kSaved, 495, kSaved, kLinType2Elements},
    {66, 4, 497, "___R_read_trans1_RJ_COMP_WIRE", kSaved, 498, kSaved, kRjCompWireElements},
    {67, 1, 500, "___R_read_trans1_RJ_FAULT", kSaved, kNoWriteRecord, kSaved, kRjFaultElements},
    {68, 1, 502, "___R_read_trans1_SENSOR_WIRE_CHECK_RJ", kSaved, 503, kSaved, kSensorWireCheckRjElements},
    {69, 5, 505, "___R_read_trans1_INTERN_TEMP", kNotSaved, kNoWriteRecord, kSaved, kInternTempElements},
    {70, 4, 508, "___R_read_trans1_CAL_POINT_LO_1", kSaved, 509, kSaved, kCalPointLo1Elements},
    {71, 4, 511, "___R_read_trans1_CAL_ACTUAL_LO_1", kSaved, 512, kSaved, kCalActualLo1Elements},
    {72, 4, 514, "___R_read_trans1_CAL_POINT_HI_1", kSaved, 515, kSaved, kCalPointHi1Elements},
    {73, 4, 517, "___R_read_trans1_CAL_ACTUAL_HI_1", kSaved, 518, kSaved, kCalActualHi1Elements},
    {74, 1, 520, "___R_read_trans1_SENSOR_CAL_METHOD_1", kSaved, 521, kSaved, kSensorCalMethod1Elements},
    {75, 32, 523, "___R_read_trans1_SENSOR_CAL_LOC_1", kSaved, 524, kSaved, kSensorCalLoc1Elements},
    {76, 7, 287, "___R_read_trans1_SENSOR_CAL_DATE_1", kSaved, 288, kSaved, kSensorCalDate1Elements},
    {77, 32, 526, "___R_read_trans1_SENSOR_CAL_WHO_1", kSaved, 527, kSaved, kSensorCalWho1Elements},
    {78, 4, 1064, "___R_read_trans1_CAL_POINT_LO_2", kSaved, 1065, kSaved, kCalPointLo2Elements},
    {79, 4, 1066, "___R_read_trans1_CAL_ACTUAL_LO_2", kSaved, 1067, kSaved, kCalActualLo2Elements},
    {80, 4, 1068, "___R_read_trans1_CAL_POINT_HI_2", kSaved, 1069, kSaved, kCalPointHi2Elements},
    {81, 4, 1070, "___R_read_trans1_CAL_ACTUAL_HI_2", kSaved, 1071, kSaved, kCalActualHi2Elements},
    {82, 1, 533, "___R_read_trans1_SENSOR_CAL_METHOD_2", kSaved, 534, kSaved, kSensorCalMethod2Elements},
    {83, 32, 536, "___R_read_trans1_SENSOR_CAL_LOC_2", kSaved, 537, kSaved, kSensorCalLoc2Elements},
    {84, 7, 295, "___R_read_trans1_SENSOR_CAL_DATE_2", kSaved, 296, kSaved, kSensorCalDate2Elements},
    {85, 32, 539, "___R_read_trans1_SENSOR_CAL_WHO_2", kSaved, 540, kSaved, kSensorCalWho2Elements},
    {86, 1, 542, "___R_read_trans1_HW_ERROR", kNotSaved, kNoWriteRecord, kSaved, kHwErrorElements},
    {87, 4, 544, "___R_read_trans1_CABLE_RES1", kSaved, kNoWriteRecord, kSaved, kCableRes1Elements},
    {88, 4, 546, "___R_read_trans1_CABLE_RES2", kSaved, kNoWriteRecord, kSaved, kCableRes2Elements},
    {89, 2, 548, "___R_read_trans1_RTDX_FACTOR_1", kSaved, 549, kSaved, kRtdxFactor1Elements},
    {90, 2, 551, "___R_read_trans1_RTDX_FACTOR_2", kSaved, 552, kSaved, kRtdxFactor2Elements},
};

// The relation expressions: action code with the records it acts on.
// 420 trans1_PRIMARY_VALUE_UNIT
constexpr UINT kPrimaryValueUnitCode16[] = {480, 483, 477, 486};
constexpr UINT kPrimaryValueUnitCode1[] = {477, 486, 429, 432};
constexpr UINT kPrimaryValueUnitCode32[] = {432};
constexpr UINT kPrimaryValueUnitCode64[] = {435, 438, 441, 443, 457, 460, 463, 466, 474, 489, 491};
constexpr RelationGroup kPrimaryValueUnitRelation[] = {
    {16, kPrimaryValueUnitCode16}, {1, kPrimaryValueUnitCode1}, {32, kPrimaryValueUnitCode32},
    {64, kPrimaryValueUnitCode64},
};

// 429 trans1_SENSOR_MEAS_TYPE
constexpr UINT kSensorMeasTypeCode16[] = {
    483, 486, 294, 297, 298, 299, 300, 301, 426, 428, 438, 449, 454, 463, 466, 489, 491, 493, 528, 529, 530,
    531, 532, 535, 538, 550, 1080, 1081,
};
constexpr UINT kSensorMeasTypeCode8[] = {16, 17, 18, 19};
constexpr UINT kSensorMeasTypeCode4[] = {4, 13, 14};
constexpr UINT kSensorMeasTypeCode1[] = {471, 882, 1000, 477};
constexpr RelationGroup kSensorMeasTypeRelation[] = {
    {16, kSensorMeasTypeCode16}, {8, kSensorMeasTypeCode8}, {4, kSensorMeasTypeCode4},
    {1, kSensorMeasTypeCode1},
};

// 432 trans1_LIN_TYPE_1
constexpr UINT kLinType1Code16[] = {
    200, 215, 220, 225, 228, 233, 234, 239, 240, 245, 203, 216, 221, 229, 235, 241, 206, 217, 222, 230, 236,
    242, 209, 218, 223, 231, 237, 243, 212, 219, 224, 232, 238, 244, 246, 261, 266, 271, 276, 281, 249, 262,
    267, 272, 277, 282, 252, 263, 268, 273, 278, 283, 255, 264, 269, 274, 279, 284, 258, 265, 270, 275, 280,
    285, 471, 477, 480, 547, 619, 621, 623, 626, 629, 630, 633, 634, 637, 638, 641, 642, 645, 646, 649, 650,
    653, 654, 657, 658, 661, 662, 665, 666, 669, 670, 673, 674, 677, 678, 681, 682, 685, 686, 689, 690, 693,
    694, 697, 698, 701, 702, 705, 706, 709, 710, 713, 714, 717, 718, 721, 722, 725, 726, 729, 730, 733, 734,
    737, 738, 741, 742, 745, 746, 749, 750, 753, 754, 757, 758, 761, 762, 765, 766, 769, 770, 773, 774, 777,
    778, 781, 782, 785, 786, 789, 790, 793, 794, 797, 798, 801, 802, 805, 806, 809, 810, 813, 814, 817, 818,
    821, 822, 825, 1095, 1096, 1097, 1098, 1099, 1100, 1090, 1091, 1092, 1093, 1094, 1101,
};
constexpr UINT kLinType1Code4[] = {
    7, 20, 21, 22, 23, 24, 25, 6, 15, 16, 17, 18, 19, 5, 8, 26, 6, 7, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25,
};
constexpr UINT kLinType1Code1[] = {486, 493};
constexpr UINT kLinType1Code32[] = {493};
constexpr RelationGroup kLinType1Relation[] = {
    {16, kLinType1Code16}, {4, kLinType1Code4}, {1, kLinType1Code1}, {32, kLinType1Code32},
};

// 471 trans1_RJ_TYPE
constexpr UINT kRjTypeCode16[] = {474, 496, 501};
constexpr RelationGroup kRjTypeRelation[] = {{16, kRjTypeCode16}};

// 477 trans1_SENSOR_CONNECTION_1
constexpr UINT kSensorConnection1Code16[] = {480};
constexpr RelationGroup kSensorConnection1Relation[] = {{16, kSensorConnection1Code16}};

// 486 trans1_SENSOR_CONNECTION_2
constexpr UINT kSensorConnection2Code16[] = {483};
constexpr RelationGroup kSensorConnection2Relation[] = {{16, kSensorConnection2Code16}};

// 493 trans1_LIN_TYPE_2
constexpr UINT kLinType2Code16[] = {
    200, 215, 220, 225, 228, 233, 234, 239, 240, 245, 203, 216, 221, 229, 235, 241, 206, 217, 222, 230, 236,
    242, 209, 218, 223, 231, 237, 243, 212, 219, 224, 232, 238, 244, 246, 261, 266, 271, 276, 281, 249, 262,
    267, 272, 277, 282, 252, 263, 268, 273, 278, 283, 255, 264, 269, 274, 279, 284, 258, 265, 270, 275, 280,
    285, 483, 486, 550, 619, 621, 623, 626, 629, 630, 633, 634, 637, 638, 641, 642, 645, 646, 649, 650, 653,
    654, 657, 658, 661, 662, 665, 666, 669, 670, 673, 674, 677, 678, 681, 682, 685, 686, 689, 690, 693, 694,
    697, 698, 701, 702, 705, 706, 709, 710, 713, 714, 717, 718, 721, 722, 725, 726, 729, 730, 733, 734, 737,
    738, 741, 742, 745, 746, 749, 750, 753, 754, 757, 758, 761, 762, 765, 766, 769, 770, 773, 774, 777, 778,
    781, 782, 785, 786, 789, 790, 793, 794, 797, 798, 801, 802, 805, 806, 809, 810, 813, 814, 817, 818, 821,
    822, 825, 1095, 1096, 1097, 1098, 1099, 1100, 1090, 1091, 1092, 1093, 1094, 1101,
};
constexpr UINT kLinType2Code4[] = {
    7, 20, 21, 22, 23, 24, 25, 6, 15, 16, 17, 18, 19, 8, 26, 6, 7, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
};
constexpr UINT kLinType2Code1[] = {471};
constexpr RelationGroup kLinType2Relation[] = {
    {16, kLinType2Code16}, {4, kLinType2Code4}, {1, kLinType2Code1},
};

// 519 trans1_SENSOR_CAL_METHOD_1
constexpr UINT kSensorCalMethod1Code2[] = {507, 510, 513, 516};
constexpr RelationGroup kSensorCalMethod1Relation[] = {{2, kSensorCalMethod1Code2}};

// 532 trans1_SENSOR_CAL_METHOD_2
constexpr UINT kSensorCalMethod2Code2[] = {528, 529, 530, 531};
constexpr RelationGroup kSensorCalMethod2Relation[] = {{2, kSensorCalMethod2Code2}};

// The block's parameters. Values "unit of 420" are shown in the unit that
// trans1_PRIMARY_VALUE_UNIT holds; five parameters carry a device rule as after-store hook.
constexpr ParameterRow kParameters[] = {
    // id, name, type, access, values, default, range, unit, relation, after-store rule
    {286, "trans1_SENSOR1_CAL_DATE_INDEX1", VT_UI2, kReadWrite, {}, 0, Range(0, 59999)},
    {289, "trans1_SENSOR1_CAL_DATE_INDEX2", VT_UI1, kReadWrite, {}, 0, Range(0, 59)},
    {290, "trans1_SENSOR1_CAL_DATE_INDEX3", VT_UI1, kReadWrite, {}, 0, Range(0, 23)},
    {291, "trans1_SENSOR1_CAL_DATE_INDEX4", VT_UI1, kReadWrite, {}, 1, Range(0, 12)},
    {292, "trans1_SENSOR1_CAL_DATE_INDEX5", VT_UI1, kReadWrite, {}, 1, Range(0, 31)},
    {293, "trans1_SENSOR1_CAL_DATE_INDEX6", VT_UI1, kReadWrite, {}, 103, Range(103, 204)},
    {294, "trans1_SENSOR2_CAL_DATE_INDEX1", VT_UI2, kReadWrite, {}, 0, Range(0, 59999)},
    {297, "trans1_SENSOR2_CAL_DATE_INDEX2", VT_UI1, kReadWrite, {}, 0, Range(0, 59)},
    {298, "trans1_SENSOR2_CAL_DATE_INDEX3", VT_UI1, kReadWrite, {}, 0, Range(0, 23)},
    {299, "trans1_SENSOR2_CAL_DATE_INDEX4", VT_UI1, kReadWrite, {}, 1, Range(0, 12)},
    {300, "trans1_SENSOR2_CAL_DATE_INDEX5", VT_UI1, kReadWrite, {}, 1, Range(0, 31)},
    {301, "trans1_SENSOR2_CAL_DATE_INDEX6", VT_UI1, kReadWrite, {}, 103, Range(103, 204)},
    {381, "trans1_BLK_RESERVE", VT_UI1, kRead, Enum(kReservedValueList), 250},
    {383, "trans1_BLK_OBJECT", VT_UI1, kRead, Enum(kTransducerBlockObjectList), 3},
    {384, "trans1_BLK_PARENT_CLASS", VT_UI1, kRead, Enum(kTransducerParentClassList), 240},
    {385, "trans1_BLK_CLASS", VT_UI1, kRead, Enum(kTransducerClassList), 1},
    {386, "trans1_BLK_DD_REFRENCE", VT_UI4, kRead, {}, 0},
    {387, "trans1_BLK_DD_REV", VT_UI2, kRead, {}, 0},
    {388, "trans1_BLK_PROFILE", VT_UI2, kRead, Enum(kProfileClassList), 16386},
    {389, "trans1_BLK_PROFILE_REV", VT_UI2, kRead, Enum(kProfileRevisionList), 768},
    {390, "trans1_BLK_EXECUTION_TIME", VT_UI1, kRead, {}, 0},
    {391, "trans1_BLK_NUM_PARAMETERS", VT_UI2, kRead, {}, 0},
    {392, "trans1_BLK_INDEX_VIEW_1", VT_UI2, kRead, {}, 0},
    {393, "trans1_BLK_NUM_VIEW_LISTS", VT_UI1, kRead, {}, 0},
    {394, "trans1_STATIC_REVISION", VT_UI2, kRead, {}, 0},
    {396, "trans1_TAG_DESCRIPTION", VT_BSTR, kReadWrite, {}, "", Length(32)},
    {399, "trans1_STRATEGY", VT_UI2, kReadWrite, {}, 0},
    {402, "trans1_ALERT_KEY", VT_UI1, kReadWrite, {}, 0},
    {405, "trans1_TARGET_MODE", VT_UI1, kReadWrite, Enum(kAutoModeList), 8},
    {408, "trans1_ACTUAL_MODE", VT_UI1, kReadNotSaved, Enum(kAutoModeList), 8},
    {410, "trans1_PERMITTED_MODE", VT_UI1, kReadNotSaved, Bits(kAutoModeList), 8},
    {411, "trans1_NORMAL_MODE", VT_UI1, kReadNotSaved, Enum(kNormalModeList), 8},
    {412, "trans1_CURRENT_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
    {414, "trans1_UNACKNOWLEDGED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
    {415, "trans1_UNREPORTED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
    {416, "trans1_DISABLED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
    {417, "trans1_PRIMARY_VALUE", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(420)},
    {419, "trans1_PRIMARY_VALUE_STATUS", VT_UI1, kReadNotSaved, Enum(kStatusCodeList), 0},
    {420, "trans1_PRIMARY_VALUE_UNIT", VT_UI2, kReadWrite, Enum(kPrimaryValueUnitList), 1001, {}, {},
         kPrimaryValueUnitRelation, AfterStoreRule::kPrimaryValueUnit},
    {423, "trans1_SECONDARY_VALUE_1", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(420)},
    {425, "trans1_SECONDARY_VALUE_STATUS_1", VT_UI1, kReadNotSaved, Enum(kStatusCodeList), 0},
    {426, "trans1_SECONDARY_VALUE_2", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(420)},
    {428, "trans1_SECONDARY_VALUE_STATUS_2", VT_UI1, kReadNotSaved, Enum(kStatusCodeList), 0},
    {429, "trans1_SENSOR_MEAS_TYPE", VT_UI1, kReadWrite, Enum(kSensorMeasTypeList), 220, {}, {},
         kSensorMeasTypeRelation, AfterStoreRule::kSensorMeasType},
    {432, "trans1_LIN_TYPE_1", VT_UI1, kReadWrite, Enum(kLinearizationTypeList), 102, {}, {},
         kLinType1Relation, AfterStoreRule::kLinType1},
    {435, "trans1_BIAS_1", VT_R4, kReadWrite, {}, 0, {}, UnitOf(420)},
    {438, "trans1_BIAS_2", VT_R4, kReadWrite, {}, 0, {}, UnitOf(420)},
    {441, "trans1_UPPER_SENSOR_LIMIT_1", VT_R4, kRead, {}, 850, {}, UnitOf(420)},
    {443, "trans1_LOWER_SENSOR_LIMIT_1", VT_R4, kRead, {}, -200, {}, UnitOf(420)},
    {445, "trans1_INPUT_FAULT_GEN", VT_UI1, kReadNotSaved, Bits(kInputFaultGeneralList), 0},
    {447, "trans1_INPUT_FAULT_1", VT_UI1, kReadNotSaved, Bits(kInputFaultList), 0},
    {449, "trans1_INPUT_FAULT_2", VT_UI1, kReadNotSaved, Bits(kInputFaultList), 0},
    {451, "trans1_SENSOR_WIRE_CHECK_1", VT_UI1, kReadWrite, Enum(kSensorWireCheckList), 3},
    {454, "trans1_SENSOR_WIRE_CHECK_2", VT_UI1, kReadWrite, Enum(kSensorWireCheckList), 0},
    {457, "trans1_MAX_SENSOR_VALUE_1", VT_R4, kReadWrite, {}, 0, {}, UnitOf(420)},
    {460, "trans1_MIN_SENSOR_VALUE_1", VT_R4, kReadWrite, {}, 0, {}, UnitOf(420)},
    {463, "trans1_MAX_SENSOR_VALUE_2", VT_R4, kReadWrite, {}, 0, {}, UnitOf(420)},
    {466, "trans1_MIN_SENSOR_VALUE_2", VT_R4, kReadWrite, {}, 0, {}, UnitOf(420)},
    {469, "trans1_RJ_TEMP", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(420)},
    {471, "trans1_RJ_TYPE", VT_UI1, kReadWrite, Enum(kReferenceJunctionTypeList), 0, {}, {}, kRjTypeRelation},
    {474, "trans1_EXTERNAL_RJ_VALUE", VT_R4, kReadWrite, {}, 0, Range(-40, 135), UnitOf(420)},
    {477, "trans1_SENSOR_CONNECTION_1", VT_UI1, kReadWrite, Enum(kSensorConnectionList), 1, {}, {},
         kSensorConnection1Relation, AfterStoreRule::kSensorConnection1},
    {480, "trans1_COMP_WIRE_1", VT_R4, kReadWrite, {}, 0, Range(0, 100), UnitText("ohm")},
    {483, "trans1_COMP_WIRE_2", VT_R4, kReadWrite, {}, 0, Range(0, 100), UnitText("ohm")},
    {486, "trans1_SENSOR_CONNECTION_2", VT_UI1, kReadWrite, Enum(kSensorConnectionTwoWireList), 0, {}, {},
         kSensorConnection2Relation},
    {489, "trans1_LOWER_SENSOR_LIMIT_2", VT_R4, kRead, {}, -200, {}, UnitOf(420)},
    {491, "trans1_UPPER_SENSOR_LIMIT_2", VT_R4, kRead, {}, 850, {}, UnitOf(420)},
    {493, "trans1_LIN_TYPE_2", VT_UI1, kReadWrite, Enum(kLinearizationTypeList), 0, {}, {},
         kLinType2Relation, AfterStoreRule::kLinType2},
    {496, "trans1_RJ_COMP_WIRE", VT_R4, kReadWrite, {}, 0, Range(0, 100), UnitText("ohm")},
    {499, "trans1_RJ_FAULT", VT_UI1, kRead, Bits(kInputFaultList), 0},
    {501, "trans1_SENSOR_WIRE_CHECK_RJ", VT_UI1, kReadWrite, Enum(kSensorWireCheckList), 0},
    {504, "trans1_INTERN_TEMP", VT_R4, kReadNotSaved, {}, 0, {}, UnitOf(420)},
    {506, "trans1_INTERN_TEMP_STATUS", VT_UI1, kReadNotSaved, Enum(kStatusCodeList), 0},
    {507, "trans1_CAL_POINT_LO_1", VT_R4, kReadWrite, {}, 0},
    {510, "trans1_CAL_ACTUAL_LO_1", VT_R4, kReadWrite, {}, 0},
    {513, "trans1_CAL_POINT_HI_1", VT_R4, kReadWrite, {}, 0},
    {516, "trans1_CAL_ACTUAL_HI_1", VT_R4, kReadWrite, {}, 0},
    {519, "trans1_SENSOR_CAL_METHOD_1", VT_UI1, kReadWrite, Enum(kCalibrationMethodList), 103, {}, {},
         kSensorCalMethod1Relation},
    {522, "trans1_SENSOR_CAL_LOC_1", VT_BSTR, kReadWrite, {}, "", Length(32)},
    {525, "trans1_SENSOR_CAL_WHO_1", VT_BSTR, kReadWrite, {}, "", Length(32)},
    {528, "trans1_CAL_POINT_LO_2", VT_R4, kReadWrite, {}, 0},
    {529, "trans1_CAL_ACTUAL_LO_2", VT_R4, kReadWrite, {}, 0},
    {530, "trans1_CAL_POINT_HI_2", VT_R4, kReadWrite, {}, 0},
    {531, "trans1_CAL_ACTUAL_HI_2", VT_R4, kReadWrite, {}, 0},
    {532, "trans1_SENSOR_CAL_METHOD_2", VT_UI1, kReadWrite, Enum(kCalibrationMethodList), 103, {}, {},
         kSensorCalMethod2Relation},
    {535, "trans1_SENSOR_CAL_LOC_2", VT_BSTR, kReadWrite, {}, "", Length(32)},
    {538, "trans1_SENSOR_CAL_WHO_2", VT_BSTR, kReadWrite, {}, "", Length(32)},
    {541, "trans1_HW_ERROR", VT_UI1, kReadNotSaved, Bits(kHardwareErrorList), 0},
    {543, "trans1_CABLE_RES1", VT_R4, kRead, {}, 0},
    {545, "trans1_CABLE_RES2", VT_R4, kRead, {}, 0},
    {547, "trans1_RTDX_FACTOR_1", VT_UI2, kReadWrite, {}, 100, Range(10, 1000)},
    {550, "trans1_RTDX_FACTOR_2", VT_UI2, kReadWrite, {}, 100, Range(10, 1000)},
};

// Catalogue order: the calibration dates first (their own place in the catalogue), then
// the block with the second sensor's calibration records interleaved.
constexpr IdRun kOrder[] = {
    {286, 301}, {381, 528}, {1064, 1065}, {529, 529}, {1066, 1067}, {530, 530},
    {1068, 1069}, {531, 531}, {1070, 1071}, {532, 552},
};

}  // namespace

BlockTable Transducer1BlockTable()
{
    return {kBlockClassTransducer, 1, kRecords, kParameters, kOrder};
}

}  // namespace k7140
