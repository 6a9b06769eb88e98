// The information pages' Parameter Maps: one grid line per row, title lines (state flags 0x71)
// over the groups; display-only rows have the mask -2. Information pages have no control
// name table.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

constexpr PageRowValues kAnalogInput1Rows[] = {
    GridLine(839, "Static Revision No.", "%u", 0, kNoColour, kAllButEditable),  // func1_STATIC_REVISION
    GridLine(882, "Channel", "", 0, kNoColour, kAllButEditable),  // func1_CHANNEL
    GridLine(884, "Filter Time Const", "%g", 0, 0, kAllBits),  // func1_PV_FTIME
    GridLine(879, "Characterization Type", "", 0, 0, kAllBits),  // func1_LIN_TYPE
    GridLine(1082, "Title PV Scale", "%s", kTitleFlags, kNoColour, kAllBits),  // Process Scale Variable (AI1)
    GridLine(873, "Lower Value [EU0%]", "%.4f", 0, kNoColour, kAllBits),  // func1_PV_SCALE_LOWER
    GridLine(871, "Upper Value [EU100%]", "%.4f", 0, kNoColour, kAllBits),  // func1_PV_SCALE_UPPER
    GridLine(1083, "Title Output Scale", "%s", kTitleFlags, kNoColour, kAllBits),  // Output Scale (AI1)
    GridLine(874, "Lower Value [EU0%]", "%.4f", 0, kNoColour, kAllBits),  // func1_OUTPUT_SCALE_LOWER_VALUE
    GridLine(876, "Upper Value [EU100%]", "%.4f", 0, kNoColour, kAllBits),  // func1_OUTPUT_SCALE_UPPER_VALUE
    GridLine(877, "Unit", "", 0, kNoColour, kAllBits),  // func1_OUTPUT_SCALE_UNIT
    GridLine(941, "Out unit text", "%s", 0, 0, kAllBits),  // func1_OUTPUT_UNIT_TEXT
    GridLine(1084, "Title Output Limits", "%s", kTitleFlags, kNoColour, kAllBits),  // Output Limits (AI1)
    GridLine(893, "Limit Hysteresis", "%.4f", 0, 0, kAllBits),  // func1_LIMIT_HYSTERESIS
    GridLine(905, "Lower Limit Alarm", "%.4f", 0, 0, kAllBits),  // func1_LIMIT_LO_LO
    GridLine(902, "Lower Limit Warning", "%.4f", 0, 0, kAllBits),  // func1_LIMIT_LO
    GridLine(899, "Upper Limit Warning", "%.4f", 0, 0, kAllBits),  // func1_LIMIT_HI
    GridLine(896, "Upper Limit Alarm", "%.4f", 0, 0, kAllBits),  // func1_LIMIT_HI_HI
    GridLine(1085, "Title Simulation", "%s", kTitleFlags, kNoColour, kAllBits),  // Simulation (AI1)
    GridLine(940, "Simulation AI 1", "", 0, kNoColour, kAllButEditable),  // func1_SIMULATION_ENABLED
    GridLine(936, "Simulation Value AI 1", "%g", 0, kNoColour, kAllButEditable),  // func1_SIMULATION_VALUE
    GridLine(939, "Quality", "", 0, kNoColour, kAllButEditable),  // func1_SIMULATION_STATUS
    GridLine(1102, "Fail Setup", "%s", kTitleFlags, kNoColour, kAllBits),  // Fail Setup
    GridLine(887, "Fail safe mode", "", 0, 0, kAllBits),  // func1_FSAFE_TYPE
    GridLine(890, "Fail Safe Default Value", "%g", 0, 0, kAllBits),  // func1_FSAFE_VALUE
};
constexpr PageRowValues kAnalogInput2Rows[] = {
    GridLine(957, "Static Revision No.", "%u", 0, kNoColour, kAllButEditable),  // func2_STATIC_REVISION
    GridLine(1000, "Channel", "", 0, kNoColour, kAllButEditable),  // func2_CHANNEL
    GridLine(1002, "Filter Time Const", "%g", 0, 0, kAllBits),  // func2_PV_FTIME
    GridLine(997, "Characterization Type", "", 0, 0, kAllBits),  // func2_LIN_TYPE
    GridLine(1086, "Title PV Scale", "%s", kTitleFlags, kNoColour, kAllBits),  // Process Scale Variable (AI2)
    GridLine(991, "Lower Value [EU0%]", "%.4f", 0, kNoColour, kAllBits),  // func2_PV_SCALE_LOWER
    GridLine(989, "Upper Value [EU100%]", "%.4f", 0, kNoColour, kAllBits),  // func2_PV_SCALE_UPPER
    GridLine(1087, "Title Output Scale", "%s", kTitleFlags, kNoColour, kAllBits),  // Output Scale (AI2)
    GridLine(992, "Lower Value [EU0%]", "%.4f", 0, kNoColour, kAllBits),  // func2_OUTPUT_SCALE_LOWER_VALUE
    GridLine(994, "Upper Value [EU100%]", "%.4f", 0, kNoColour, kAllBits),  // func2_OUTPUT_SCALE_UPPER_VALUE
    GridLine(995, "Unit", "", 0, kNoColour, kAllBits),  // func2_OUTPUT_SCALE_UNIT
    GridLine(1059, "Out unit text", "%s", 0, 0, kAllBits),  // func2_OUTPUT_UNIT_TEXT
    GridLine(1088, "Title Output Limits", "%s", kTitleFlags, kNoColour, kAllBits),  // Output Limits (AI2)
    GridLine(1011, "Limit Hysteresis", "%.4f", 0, 0, kAllBits),  // func2_LIMIT_HYSTERESIS
    GridLine(1023, "Lower Limit Alarm", "%.4f", 0, 0, kAllBits),  // func2_LIMIT_LO_LO
    GridLine(1020, "Lower Limit Warning", "%.4f", 0, 0, kAllBits),  // func2_LIMIT_LO
    GridLine(1017, "Upper Limit Warning", "%.4f", 0, 0, kAllBits),  // func2_LIMIT_HI
    GridLine(1014, "Upper Limit Alarm", "%.4f", 0, 0, kAllBits),  // func2_LIMIT_HI_HI
    GridLine(1089, "Title Simulation", "%s", kTitleFlags, kNoColour, kAllBits),  // Simulation (AI2)
    GridLine(1058, "Simulation AI 2", "", 0, kNoColour, kAllButEditable),  // func2_SIMULATION_ENABLED
    GridLine(1054, "Simulation Value AI 2", "%g", 0, kNoColour, kAllButEditable),  // func2_SIMULATION_VALUE
    GridLine(1057, "Quality", "", 0, kNoColour, kAllButEditable),  // func2_SIMULATION_STATUS
    GridLine(1103, "Fail Setup", "%s", kTitleFlags, kNoColour, kAllBits),  // Fail Setup
    GridLine(1005, "Fail safe mode", "", 0, 0, kAllBits),  // func2_FSAFE_TYPE
    GridLine(1008, "Fail Safe Default Value", "%g", 0, 0, kAllBits),  // func2_FSAFE_VALUE
};
constexpr PageRowValues kSensor1Rows[] = {
    GridLine(432, "Linearization Type", "", 0, 0, kAllBits),  // trans1_LIN_TYPE_1
    GridLine(547, "RTDX Factor", "%u", 0, 0, kAllBits),  // trans1_RTDX_FACTOR_1
    GridLine(451, "Sensor Wire Check", "", 0, 0, kAllBits),  // trans1_SENSOR_WIRE_CHECK_1
    GridLine(480, "Wire Compenstation", "%.4f", 0, 0, kAllBits),  // trans1_COMP_WIRE_1
    GridLine(477, "Sensor Connection", "", 0, 0, kAllBits),  // trans1_SENSOR_CONNECTION_1
    GridLine(435, "Bias", "%.4f", 0, 0, kAllBits),  // trans1_BIAS_1
    GridLine(443, "Lower Limit", "%.4f", 0, kNoColour, kAllButEditable),  // trans1_LOWER_SENSOR_LIMIT_1
    GridLine(441, "Upper Limit", "%.4f", 0, kNoColour, kAllButEditable),  // trans1_UPPER_SENSOR_LIMIT_1
    GridLine(460, "Min Value", "%.4f", 0, 0, kAllBits),  // trans1_MIN_SENSOR_VALUE_1
    GridLine(457, "Max Value", "%.4f", 0, 0, kAllBits),  // trans1_MAX_SENSOR_VALUE_1
    GridLine(1078, "Title Calibration", "%s", kTitleFlags, kNoColour, kAllBits),  // Sensor 1 Calibration
    GridLine(507, "Low Point", "%g", 0, kNoColour, kAllButEditable),  // trans1_CAL_POINT_LO_1
    GridLine(510, "Actual Low", "%g", 0, kNoColour, kAllButEditable),  // trans1_CAL_ACTUAL_LO_1
    GridLine(513, "High Point", "%g", 0, kNoColour, kAllButEditable),  // trans1_CAL_POINT_HI_1
    GridLine(516, "Actual High", "%g", 0, kNoColour, kAllButEditable),  // trans1_CAL_ACTUAL_HI_1
    GridLine(519, "Calibration Method", "", 0, kNoColour, kAllButEditable),  // trans1_SENSOR_CAL_METHOD_1
    GridLine(522, "Calibration Location", "%s", 0, kNoColour, kAllButEditable),  // trans1_SENSOR_CAL_LOC_1
    GridLine(525, "Calibration Who", "%s", 0, kNoColour, kAllButEditable),  // trans1_SENSOR_CAL_WHO_1
    GridLine(1079, "Title Calibration Date", "%s", kTitleFlags, kNoColour, kAllBits),  // Sensor 1 Calibration Date
    GridLine(286, "Milisecond", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR1_CAL_DATE_INDEX1
    GridLine(289, "Minute", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR1_CAL_DATE_INDEX2
    GridLine(290, "Hour", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR1_CAL_DATE_INDEX3
    GridLine(291, "Month", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR1_CAL_DATE_INDEX4
    GridLine(292, "Day", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR1_CAL_DATE_INDEX5
    GridLine(293, "Year (since 1900)", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR1_CAL_DATE_INDEX6
};
constexpr PageRowValues kSensor2Rows[] = {
    GridLine(493, "Linearization Type", "", 0, 0, kAllBits),  // trans1_LIN_TYPE_2
    GridLine(550, "RTDX Factor", "%u", 0, 0, kAllBits),  // trans1_RTDX_FACTOR_2
    GridLine(454, "Sensor Wire Check", "", 0, 0, kAllBits),  // trans1_SENSOR_WIRE_CHECK_2
    GridLine(483, "Wire Compenstation", "%.4f", 0, 0, kAllBits),  // trans1_COMP_WIRE_2
    GridLine(486, "Sensor Connection", "", 0, 0, kAllBits),  // trans1_SENSOR_CONNECTION_2
    GridLine(438, "Bias", "%.4f", 0, 0, kAllBits),  // trans1_BIAS_2
    GridLine(489, "Lower Limit", "%.4f", 0, kNoColour, kAllButEditable),  // trans1_LOWER_SENSOR_LIMIT_2
    GridLine(491, "Upper Limit", "%.4f", 0, kNoColour, kAllButEditable),  // trans1_UPPER_SENSOR_LIMIT_2
    GridLine(466, "Min Value", "%.4f", 0, 0, kAllBits),  // trans1_MIN_SENSOR_VALUE_2
    GridLine(463, "Max Value", "%.4f", 0, 0, kAllBits),  // trans1_MAX_SENSOR_VALUE_2
    GridLine(1080, "Title Calibration", "%s", kTitleFlags, kNoColour, kAllBits),  // Sensor 2 Calibration
    GridLine(528, "Low Point", "%g", 0, kNoColour, kAllButEditable),  // trans1_CAL_POINT_LO_2
    GridLine(529, "Actual Low", "%g", 0, kNoColour, kAllButEditable),  // trans1_CAL_ACTUAL_LO_2
    GridLine(530, "High Point", "%g", 0, kNoColour, kAllButEditable),  // trans1_CAL_POINT_HI_2
    GridLine(531, "Actual High", "%g", 0, kNoColour, kAllButEditable),  // trans1_CAL_ACTUAL_HI_2
    GridLine(532, "Calibration Method", "", 0, kNoColour, kAllButEditable),  // trans1_SENSOR_CAL_METHOD_2
    GridLine(535, "Calibration Location", "%s", 0, kNoColour, kAllButEditable),  // trans1_SENSOR_CAL_LOC_2
    GridLine(538, "Calibration Who", "%s", 0, kNoColour, kAllButEditable),  // trans1_SENSOR_CAL_WHO_2
    GridLine(1081, "Title Calibration Date", "%s", kTitleFlags, kNoColour, kAllBits),  // Sensor 2 Calibration Date
    GridLine(294, "Milisecond", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR2_CAL_DATE_INDEX1
    GridLine(297, "Minute", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR2_CAL_DATE_INDEX2
    GridLine(298, "Hour", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR2_CAL_DATE_INDEX3
    GridLine(299, "Month", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR2_CAL_DATE_INDEX4
    GridLine(300, "Day", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR2_CAL_DATE_INDEX5
    GridLine(301, "Year (since 1900)", "%u", 0, kNoColour, kAllButEditable),  // trans1_SENSOR2_CAL_DATE_INDEX6
};
constexpr PageRowValues kCustomRtdRows[] = {
    GridLine(604, "Linear RTD", "%s", 0, 0, kAllBits),  // trans2_CUSTOM_RTD_NAME
    GridLine(607, "Count", "%u", 0, 0, kAllBits),  // trans2_CUSTOM_RTD_POLY_COUNT
    GridLine(610, "Minimum Input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_RTD_MIN_IN
    GridLine(613, "Minimum Output", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_RTD_MIN_OUT
    GridLine(616, "Maximum Output", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_RTD_MAX_OUT
    GridLine(1090, "Title Poly1", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 1
    GridLine(246, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD1_OHM
    GridLine(261, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD1_A4
    GridLine(266, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD1_A3
    GridLine(271, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD1_A2
    GridLine(276, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD1_A1
    GridLine(281, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD1_A0
    GridLine(1091, "Title Poly2", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 2
    GridLine(249, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD2_OHM
    GridLine(262, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD2_A4
    GridLine(267, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD2_A3
    GridLine(272, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD2_A2
    GridLine(277, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD2_A1
    GridLine(282, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD2_A0
    GridLine(1092, "Title Poly3", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 3
    GridLine(252, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD3_OHM
    GridLine(263, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD3_A4
    GridLine(268, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD3_A3
    GridLine(273, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD3_A2
    GridLine(278, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD3_A1
    GridLine(283, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD3_A0
    GridLine(1093, "Title Poly4", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 4
    GridLine(255, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD4_OHM
    GridLine(264, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD4_A4
    GridLine(269, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD4_A3
    GridLine(274, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD4_A2
    GridLine(279, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD4_A1
    GridLine(284, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD4_A0
    GridLine(1094, "Title Poly5", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 5
    GridLine(258, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD5_OHM
    GridLine(265, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD5_A4
    GridLine(270, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD5_A3
    GridLine(275, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD5_A2
    GridLine(280, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD5_A1
    GridLine(285, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_RTD5_A0
};
constexpr PageRowValues kCustomTcRows[] = {
    GridLine(589, "Linear TC", "%s", 0, 0, kAllBits),  // trans2_CUSTOM_TC_NAME
    GridLine(592, "Count", "%u", 0, 0, kAllBits),  // trans2_CUSTOM_TC_POLY_COUNT
    GridLine(595, "Minimum Input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_TC_MIN_IN
    GridLine(598, "Minimum Output", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_TC_MIN_OUT
    GridLine(601, "Maximum Output", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_TC_MAX_OUT
    GridLine(1095, "Title Poly1", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 1
    GridLine(200, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC1_OHM
    GridLine(215, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC1_A4
    GridLine(220, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC1_A3
    GridLine(228, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC1_A2
    GridLine(234, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC1_A1
    GridLine(240, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC1_A0
    GridLine(1096, "Title Poly2", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 2
    GridLine(203, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC2_OHM
    GridLine(216, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC2_A4
    GridLine(221, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC2_A3
    GridLine(229, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC2_A2
    GridLine(235, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC2_A1
    GridLine(241, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC2_A0
    GridLine(1097, "Title Poly3", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 3
    GridLine(206, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC3_OHM
    GridLine(217, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC3_A4
    GridLine(222, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC3_A3
    GridLine(230, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC3_A2
    GridLine(236, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC3_A1
    GridLine(242, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC3_A0
    GridLine(1098, "Title Poly4", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 4
    GridLine(209, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC4_OHM
    GridLine(218, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC4_A4
    GridLine(223, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC4_A3
    GridLine(231, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC4_A2
    GridLine(237, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC4_A1
    GridLine(243, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC4_A0
    GridLine(1099, "Title Poly5", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part 5
    GridLine(212, "Max input", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC5_OHM
    GridLine(219, "a4", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC5_A4
    GridLine(224, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC5_A3
    GridLine(232, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC5_A2
    GridLine(238, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC5_A1
    GridLine(244, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC5_A0
    GridLine(1100, "Title Poly RJ", "%s", kTitleFlags, kNoColour, kAllBits),  // Polynomial Part RJ
    GridLine(225, "a3", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC_RJ_A3
    GridLine(233, "a2", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC_RJ_A2
    GridLine(239, "a1", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC_RJ_A1
    GridLine(245, "a0", "%g", 0, 0, kAllBits),  // trans2_CUSTOM_POLY_TC_RJ_A0
};
constexpr PageRowValues kDescriptionRows[] = {
    GridLine(317, "TAG", "%s", 0, 0, kAllBits),  // phys_TAG_DESCRIPTION
    GridLine(366, "Descriptor", "%s", 0, 0, kAllBits),  // phys_DESCRIPTION
    GridLine(369, "Message", "%s", 0, 0, kAllBits),  // phys_DEVICE_MESSAGE
};
constexpr PageRowValues kDeviceRows[] = {
    GridLine(342, "Manufacturer", "", 0, kNoColour, kAllButEditable),  // phys_DEVICE_MAN_ID
    GridLine(344, "Product designation", "%s", 0, kNoColour, kAllButEditable),  // phys_DEVICE_ID
    GridLine(346, "Serial Number", "%s", 0, kNoColour, kAllButEditable),  // phys_SERIAL_NUMBER
    GridLine(338, "Software Revision", "%s", 0, kNoColour, kAllButEditable),  // phys_SOFTWARE_REVISION
    GridLine(340, "Hardware Revision", "%s", 0, kNoColour, kAllButEditable),  // phys_HARDWARE_REVISION
    GridLine(310, "Profile Revision", "", 0, kNoColour, kAllButEditable),  // phys_BLK_PROFILE_REV
    GridLine(378, "PROFIBUS Ident Number", "", 0, 0, kAllBits),  // phys_IDENT_NUMBER
    GridLine(372, "Installation Date", "%s", 0, 0, kAllBits),  // phys_INSTALL_DATE
};
constexpr PageRowValues kGeneralRows[] = {
    GridLine(420, "Unit", "", 0, 0, kAllBits),  // trans1_PRIMARY_VALUE_UNIT
    GridLine(429, "Sensor Measurement Type", "", 0, 0, kAllBits),  // trans1_SENSOR_MEAS_TYPE
};
constexpr PageRowValues kReferenceJunctionRows[] = {
    GridLine(471, "Type", "", 0, 0, kAllBits),  // trans1_RJ_TYPE
    GridLine(474, "External Value", "%.4f", 0, 0, kAllBits),  // trans1_EXTERNAL_RJ_VALUE
    GridLine(496, "Wire Compensation", "%.4f", 0, 0, kAllBits),  // trans1_RJ_COMP_WIRE
    GridLine(501, "Sensor Wire Check", "", 0, 0, kAllBits),  // trans1_SENSOR_WIRE_CHECK_RJ
    GridLine(499, "RJ Fault", "", 0, 0, kAllButEditable),  // trans1_RJ_FAULT
};

// The linearization table: four rows, then the fifty points, each an x and a y value
// without a label of its own.
constexpr int kTablePoints = 50;
constexpr auto kLinearizationRows = [] {
    std::array<PageRowValues, 4 + 2 * kTablePoints> rows{
        GridLine(619, "Minimum Points", "%u", 0, 0, kAllBits),            // trans2_TAB_MIN_NUMBER
        GridLine(621, "Maximum Points", "%u", 0, 0, kAllBits),            // trans2_TAB_MAX_NUMBER
        GridLine(623, "Actual Number", "%u", 0, 0, kAllBits),             // trans2_TAB_ACTUAL_NUMBER
        GridLine(1101, "Title Points", "%s", kTitleFlags, kNoColour, kAllBits),  // Points
    };
    for (int k = 1; k <= kTablePoints; ++k) {
        rows[static_cast<std::size_t>(2 * k + 2)] = GridLine(622 + 4 * k, "", "%.4f", 0, 0, kAllBits);  // trans2_TAB_Xk
        rows[static_cast<std::size_t>(2 * k + 3)] = GridLine(625 + 4 * k, "", "%.4f", 0, 0, kAllBits);  // trans2_TAB_Yk
    }
    return rows;
}();

constexpr PageTables kTables[] = {
    {u"Page_IV_AnalogInput1", kAnalogInput1Rows, {}},
    {u"Page_IV_AnalogInput2", kAnalogInput2Rows, {}},
    {u"Page_IV_Certification", {}, {}},
    {u"Page_IV_CustomRTD", kCustomRtdRows, {}},
    {u"Page_IV_CustomTC", kCustomTcRows, {}},
    {u"Page_IV_Description", kDescriptionRows, {}},
    {u"Page_IV_Device", kDeviceRows, {}},
    {u"Page_IV_General", kGeneralRows, {}},
    {u"Page_IV_Linearization", kLinearizationRows, {}},
    {u"Page_IV_RJ", kReferenceJunctionRows, {}},
    {u"Page_IV_Sensor1", kSensor1Rows, {}},
    {u"Page_IV_Sensor2", kSensor2Rows, {}},
};

}  // namespace

std::span<const PageTables> InformationPageTables()
{
    return kTables;
}

}  // namespace k7140
