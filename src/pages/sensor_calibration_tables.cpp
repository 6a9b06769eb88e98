// The sensor calibration pages' Parameter Maps and control name tables: every row a plain
// editor without cyclic reads.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

constexpr PageRowValues kSensor1LowRows[] = {
    Editor(507, "Low Point", 4161, "%g"),
    Editor(510, "Actual Low", 4165, "%g"),
};
constexpr PageRowValues kSensor1HighRows[] = {
    Editor(513, "High Point", 4172, "%g"),
    Editor(516, "Actual High", 4176, "%g"),
};
constexpr PageRowValues kSensor1MethodRows[] = {
    Editor(519, "Calibration Method", 4183, ""),
};
constexpr PageRowValues kSensor1OtherRows[] = {
    Editor(522, "Calibration Location", 4190, "%s"),
    Editor(525, "Calibration Who", 4194, "%s"),
    Editor(286, "Milisecond", 4198, "%u"),
    Editor(289, "Minute", 4202, "%u"),
    Editor(290, "Hour", 4206, "%u"),
    Editor(291, "Month", 4210, "%u"),
    Editor(292, "Day", 4214, "%u"),
    Editor(293, "Year (since 1900)", 4218, "%u"),
};
constexpr PageRowValues kSensor2LowRows[] = {
    Editor(528, "Low Point", 6018, "%g"),
    Editor(529, "Actual Low", 6019, "%g"),
};
constexpr PageRowValues kSensor2HighRows[] = {
    Editor(530, "High Point", 6024, "%g"),
    Editor(531, "Actual High", 6025, "%g"),
};
constexpr PageRowValues kSensor2MethodRows[] = {
    Editor(532, "Calibration Method", 6029, ""),
};
constexpr PageRowValues kSensor2OtherRows[] = {
    Editor(535, "Calibration Location", 6039, "%s"),
    Editor(538, "Calibration Who", 6040, "%s"),
    Editor(294, "Milisecond", 6041, "%u"),
    Editor(297, "Minute", 6042, "%u"),
    Editor(298, "Hour", 6043, "%u"),
    Editor(299, "Month", 6044, "%u"),
    Editor(300, "Day", 6045, "%u"),
    Editor(301, "Year (since 1900)", 6046, "%u"),
};

constexpr auto kSensor1LowNames = Names({
    {4162, "IDC_STATIC_PAGE_SENSOR_CAL1_LOW_TRANS1_CAL_POINT_LO_1"},
    {4166, "IDC_STATIC_PAGE_SENSOR_CAL1_LOW_TRANS1_CAL_ACTUAL_LO_1"},
});
constexpr auto kSensor1HighNames = Names({
    {4173, "IDC_STATIC_PAGE_SENSOR_CAL1_HIGH_TRANS1_CAL_POINT_HI_1"},
    {4177, "IDC_STATIC_PAGE_SENSOR_CAL1_HIGH_TRANS1_CAL_ACTUAL_HI_1"},
});
constexpr auto kSensor1MethodNames = Names({
    {4184, "IDC_STATIC_PAGE_SENSOR_CAL1_METHOD_TRANS1_SENSOR_CAL_METHOD_1"},
});
constexpr auto kSensor1OtherNames = Names({
    {4191, "IDC_STATIC_PAGE_SENSOR_CAL1_OTHER_TRANS1_SENSOR_CAL_LOC_1"},
    {4195, "IDC_STATIC_PAGE_SENSOR_CAL1_OTHER_TRANS1_SENSOR_CAL_WHO_1"},
    {4199, "IDC_STATIC_PAGE_SENSOR_CAL1_OTHER_TRANS1_SENSOR1_CAL_DATE_INDEX1"},
    {4203, "IDC_STATIC_PAGE_SENSOR_CAL1_OTHER_TRANS1_SENSOR1_CAL_DATE_INDEX2"},
    {4207, "IDC_STATIC_PAGE_SENSOR_CAL1_OTHER_TRANS1_SENSOR1_CAL_DATE_INDEX3"},
    {4211, "IDC_STATIC_PAGE_SENSOR_CAL1_OTHER_TRANS1_SENSOR1_CAL_DATE_INDEX4"},
    {4215, "IDC_STATIC_PAGE_SENSOR_CAL1_OTHER_TRANS1_SENSOR1_CAL_DATE_INDEX5"},
    {4219, "IDC_STATIC_PAGE_SENSOR_CAL1_OTHER_TRANS1_SENSOR1_CAL_DATE_INDEX6"},
});
constexpr auto kSensor2LowNames = Names({
    {6016, "IDC_STATIC_PAGE_SENSOR_CAL2_LOW_TRANS1_CAL_POINT_LO_2"},
    {6017, "IDC_STATIC_PAGE_SENSOR_CAL2_LOW_TRANS1_CAL_ACTUAL_LO_2"},
});
constexpr auto kSensor2HighNames = Names({
    {6022, "IDC_STATIC_PAGE_SENSOR_CAL2_HIGH_TRANS1_CAL_POINT_HI_2"},
    {6023, "IDC_STATIC_PAGE_SENSOR_CAL2_HIGH_TRANS1_CAL_ACTUAL_HI_2"},
});
constexpr auto kSensor2MethodNames = Names({
    {6028, "IDC_STATIC_PAGE_SENSOR_CAL2_METHOD_TRANS1_SENSOR_CAL_METHOD_2"},
});
constexpr auto kSensor2OtherNames = Names({
    {6031, "IDC_STATIC_PAGE_SENSOR_CAL2_OTHER_TRANS1_SENSOR_CAL_LOC_2"},
    {6032, "IDC_STATIC_PAGE_SENSOR_CAL2_OTHER_TRANS1_SENSOR_CAL_WHO_2"},
    {6033, "IDC_STATIC_PAGE_SENSOR_CAL2_OTHER_TRANS1_SENSOR2_CAL_DATE_INDEX1"},
    {6034, "IDC_STATIC_PAGE_SENSOR_CAL2_OTHER_TRANS1_SENSOR2_CAL_DATE_INDEX2"},
    {6035, "IDC_STATIC_PAGE_SENSOR_CAL2_OTHER_TRANS1_SENSOR2_CAL_DATE_INDEX3"},
    {6036, "IDC_STATIC_PAGE_SENSOR_CAL2_OTHER_TRANS1_SENSOR2_CAL_DATE_INDEX4"},
    {6037, "IDC_STATIC_PAGE_SENSOR_CAL2_OTHER_TRANS1_SENSOR2_CAL_DATE_INDEX5"},
    {6038, "IDC_STATIC_PAGE_SENSOR_CAL2_OTHER_TRANS1_SENSOR2_CAL_DATE_INDEX6"},
});

constexpr PageTables kTables[] = {
    {u"Page_Sensor_Cal1_High", kSensor1HighRows, kSensor1HighNames},
    {u"Page_Sensor_Cal1_Low", kSensor1LowRows, kSensor1LowNames},
    {u"Page_Sensor_Cal1_Method", kSensor1MethodRows, kSensor1MethodNames},
    {u"Page_Sensor_Cal1_Other", kSensor1OtherRows, kSensor1OtherNames},
    {u"Page_Sensor_Cal2_High", kSensor2HighRows, kSensor2HighNames},
    {u"Page_Sensor_Cal2_Low", kSensor2LowRows, kSensor2LowNames},
    {u"Page_Sensor_Cal2_Method", kSensor2MethodRows, kSensor2MethodNames},
    {u"Page_Sensor_Cal2_Other", kSensor2OtherRows, kSensor2OtherNames},
};

}  // namespace

std::span<const PageTables> SensorCalibrationPageTables()
{
    return kTables;
}

}  // namespace k7140
