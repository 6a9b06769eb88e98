// The sensor calibration pages' dialogs: low point, high point, method and the other data of
// each of the two sensors. Sensor 1 numbers its lines as standard lines (label = value + 1,
// unit = value + 2); sensor 2 has ids of its own.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {

using namespace page_dialog;

namespace {

constexpr DialogItemTemplate kSensor1LowItems[] = {
    StandardLabel(4161, u"trans1_CAL_POINT_LO_1", 0),  LineEdit(4161, 0), StandardUnit(4161, 0),
    StandardLabel(4165, u"trans1_CAL_ACTUAL_LO_1", 1), LineEdit(4165, 1), StandardUnit(4165, 1),
};
constexpr DialogItemTemplate kSensor1HighItems[] = {
    StandardLabel(4172, u"trans1_CAL_POINT_HI_1", 0),  LineEdit(4172, 0), StandardUnit(4172, 0),
    StandardLabel(4176, u"trans1_CAL_ACTUAL_HI_1", 1), LineEdit(4176, 1), StandardUnit(4176, 1),
};
constexpr DialogItemTemplate kSensor1MethodItems[] = {
    StandardLabel(4183, u"trans1_SENSOR_CAL_METHOD_1", 0), LineCombo(4183, 0),
    StandardUnit(4183, 0),
};
constexpr DialogItemTemplate kSensor1OtherItems[] = {
    StandardLabel(4190, u"trans1_SENSOR_CAL_LOC_1", 0),        LineEdit(4190, 0), StandardUnit(4190, 0),
    StandardLabel(4194, u"trans1_SENSOR_CAL_WHO_1", 1),        LineEdit(4194, 1), StandardUnit(4194, 1),
    StandardLabel(4198, u"trans1_SENSOR1_CAL_DATE_INDEX1", 2), LineEdit(4198, 2), StandardUnit(4198, 2),
    StandardLabel(4202, u"trans1_SENSOR1_CAL_DATE_INDEX2", 3), LineEdit(4202, 3), StandardUnit(4202, 3),
    StandardLabel(4206, u"trans1_SENSOR1_CAL_DATE_INDEX3", 4), LineEdit(4206, 4), StandardUnit(4206, 4),
    StandardLabel(4210, u"trans1_SENSOR1_CAL_DATE_INDEX4", 5), LineEdit(4210, 5), StandardUnit(4210, 5),
    StandardLabel(4214, u"trans1_SENSOR1_CAL_DATE_INDEX5", 6), LineEdit(4214, 6), StandardUnit(4214, 6),
    StandardLabel(4218, u"trans1_SENSOR1_CAL_DATE_INDEX6", 7), LineEdit(4218, 7), StandardUnit(4218, 7),
};

constexpr DialogItemTemplate kSensor2LowItems[] = {
    LineLabel(6016, u"trans1_CAL_POINT_LO_2", 0),  LineEdit(6018, 0), LineUnit(6020, 0),
    LineLabel(6017, u"trans1_CAL_ACTUAL_LO_2", 1), LineEdit(6019, 1), LineUnit(6021, 1),
};
constexpr DialogItemTemplate kSensor2HighItems[] = {
    LineLabel(6022, u"trans1_CAL_POINT_HI_2", 0),  LineEdit(6024, 0), LineUnit(6026, 0),
    LineLabel(6023, u"trans1_CAL_ACTUAL_HI_2", 1), LineEdit(6025, 1), LineUnit(6027, 1),
};
constexpr DialogItemTemplate kSensor2MethodItems[] = {
    LineLabel(6028, u"trans1_SENSOR_CAL_METHOD_2", 0), LineCombo(6029, 0), LineUnit(6030, 0),
};
constexpr DialogItemTemplate kSensor2OtherItems[] = {
    LineLabel(6031, u"trans1_SENSOR_CAL_LOC_2", 0),        LineEdit(6039, 0), LineUnit(6047, 0),
    LineLabel(6032, u"trans1_SENSOR_CAL_WHO_2", 1),        LineEdit(6040, 1), LineUnit(6048, 1),
    LineLabel(6033, u"trans1_SENSOR2_CAL_DATE_INDEX1", 2), LineEdit(6041, 2), LineUnit(6049, 2),
    LineLabel(6034, u"trans1_SENSOR2_CAL_DATE_INDEX2", 3), LineEdit(6042, 3), LineUnit(6050, 3),
    LineLabel(6035, u"trans1_SENSOR2_CAL_DATE_INDEX3", 4), LineEdit(6043, 4), LineUnit(6051, 4),
    LineLabel(6036, u"trans1_SENSOR2_CAL_DATE_INDEX4", 5), LineEdit(6044, 5), LineUnit(6052, 5),
    LineLabel(6037, u"trans1_SENSOR2_CAL_DATE_INDEX5", 6), LineEdit(6045, 6), LineUnit(6053, 6),
    LineLabel(6038, u"trans1_SENSOR2_CAL_DATE_INDEX6", 7), LineEdit(6046, 7), LineUnit(6054, 7),
};

constexpr DialogTemplate kSensor1Low = PageTemplate(276, 51, kSensor1LowItems);
constexpr DialogTemplate kSensor1High = PageTemplate(276, 51, kSensor1HighItems);
constexpr DialogTemplate kSensor1Method = PageTemplate(276, 31, kSensor1MethodItems);
constexpr DialogTemplate kSensor1Other = PageTemplate(276, 171, kSensor1OtherItems);
constexpr DialogTemplate kSensor2Low = PageTemplate(276, 51, kSensor2LowItems);
constexpr DialogTemplate kSensor2High = PageTemplate(276, 51, kSensor2HighItems);
constexpr DialogTemplate kSensor2Method = PageTemplate(276, 31, kSensor2MethodItems);
constexpr DialogTemplate kSensor2Other = PageTemplate(276, 171, kSensor2OtherItems);

constexpr PageDialogEntry kDialogs[] = {
    {376, &kSensor1Low}, {386, &kSensor1High}, {396, &kSensor1Method}, {406, &kSensor1Other},
    {495, &kSensor2Low}, {507, &kSensor2High}, {519, &kSensor2Method}, {537, &kSensor2Other},
};

}  // namespace

std::span<const PageDialogEntry> SensorCalibrationPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
