// The alarm pages' Parameter Maps and control name tables: limits, states and summaries of
// the two Analog Input blocks. Every row is display only.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

constexpr PageRowValues kAlarmLim1Rows[] = {
    Display(896, "Upper Limit Alarm", 4343, "%.4f"),
    Display(899, "Upper Limit Warning", 4347, "%.4f"),
    Display(902, "Lower Limit Warning", 4351, "%.4f"),
    Display(905, "Lower Limit Alarm", 4355, "%.4f"),
};
constexpr PageRowValues kAlarmLim2Rows[] = {
    Display(1014, "Upper Limit Alarm", 4379, "%.4f"),
    Display(1017, "Upper Limit Warning", 4383, "%.4f"),
    Display(1020, "Lower Limit Warning", 4387, "%.4f"),
    Display(1023, "Lower Limit Alarm", 4391, "%.4f"),
};

// The time stamps are unsigned 32-bit counts: "%u", so that 2^31 and above do not show
// negative.
constexpr PageRowValues kAlarmState1Rows[] = {
    Dynamic(909),
    Display(908, "Unacknowledged Alarms", 6072, "%u"),
    Display(910, "State", 6075, ""),
    Display(911, "Time Stamp High", 6077, "%u"),
    Display(912, "Time Stamp Low", 6079, "%u"),
    Display(913, "Cause", 6081, "%d"),
    Display(914, "Alarm Output Value", 6083, "%g"),
    Dynamic(916),
    Display(915, "Unacknowledged Alarms", 6086, "%u"),
    Display(917, "State", 6088, ""),
    Display(918, "Time Stamp High", 6090, "%u"),
    Display(919, "Time Stamp Low", 6092, "%u"),
    Display(920, "Cause", 6094, "%d"),
    Display(921, "Alarm Output Value", 6096, "%g"),
    Dynamic(923),
    Display(922, "Unacknowledged Alarms", 6099, "%u"),
    Display(924, "State", 6101, ""),
    Display(925, "Time Stamp High", 6103, "%u"),
    Display(926, "Time Stamp Low", 6105, "%u"),
    Display(927, "Cause", 6107, "%d"),
    Display(928, "Alarm Output Value", 6109, "%g"),
    Dynamic(930),
    Display(929, "Unacknowledged Alarms", 6112, "%u"),
    Display(931, "State", 6114, ""),
    Display(932, "Time Stamp High", 6116, "%u"),
    Display(933, "Time Stamp Low", 6118, "%u"),
    Display(934, "Cause", 6120, "%d"),
    Display(935, "Alarm Output Value", 6122, "%g"),
};
constexpr PageRowValues kAlarmState2Rows[] = {
    Dynamic(1027),
    Display(1026, "Unacknowledged Alarms", 6124, "%u"),
    Display(1028, "State", 6127, ""),
    Display(1029, "Time Stamp High", 6129, "%u"),
    Display(1030, "Time Stamp Low", 6131, "%u"),
    Display(1031, "Cause", 6133, "%d"),
    Display(1032, "Alarm Output Value", 6135, "%g"),
    Dynamic(1034),
    Display(1033, "Unacknowledged Alarms", 6138, "%u"),
    Display(1035, "State", 6140, ""),
    Display(1036, "Time Stamp High", 6142, "%u"),
    Display(1037, "Time Stamp Low", 6144, "%u"),
    Display(1038, "Cause", 6146, "%d"),
    Display(1039, "Alarm Output Value", 6148, "%g"),
    Dynamic(1041),
    Display(1040, "Unacknowledged Alarms", 6151, "%u"),
    Display(1042, "State", 6153, ""),
    Display(1043, "Time Stamp High", 6155, "%u"),
    Display(1044, "Time Stamp Low", 6157, "%u"),
    Display(1045, "Cause", 6159, "%d"),
    Display(1046, "Alarm Output Value", 6161, "%g"),
    Dynamic(1048),
    Display(1047, "Unacknowledged Alarms", 6164, "%u"),
    Display(1049, "State", 6166, ""),
    Display(1050, "Time Stamp High", 6168, "%u"),
    Display(1051, "Time Stamp Low", 6170, "%u"),
    Display(1052, "Cause", 6172, "%d"),
    Display(1053, "Alarm Output Value", 6174, "%g"),
};

constexpr PageRowValues kAlarmSum1Rows[] = {
    Dynamic(858),
    Display(857, "Current State Alarm Sum", 4325, ""),
    Display(859, "Unacknowledged State Alarm Sum", 4329, ""),
    Display(860, "Unreported State Alarm Sum", 4333, ""),
    Display(861, "Disabled State Alarm Sum", 4337, ""),
};
constexpr PageRowValues kAlarmSum2Rows[] = {
    Dynamic(976),
    Display(975, "Current State Alarm Sum", 4361, ""),
    Display(977, "Unacknowledged State Alarm Sum", 4365, ""),
    Display(978, "Unreported State Alarm Sum", 4369, ""),
    Display(979, "Disabled State Alarm Sum", 4373, ""),
};

constexpr auto kAlarmLim1Names = Names({
    {4344, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LIMIT_HI_HI"},
    {4348, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LIMIT_HI"},
    {4352, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LIMIT_LO"},
    {4356, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LIMIT_LO_LO"},
});
constexpr auto kAlarmLim2Names = Names({
    {4380, "IDC_STATIC_PAGE_ALARM_LIM_2_FUNC2_LIMIT_HI_HI"},
    {4384, "IDC_STATIC_PAGE_ALARM_LIM_2_FUNC2_LIMIT_HI"},
    {4388, "IDC_STATIC_PAGE_ALARM_LIM_2_FUNC2_LIMIT_LO"},
    {4392, "IDC_STATIC_PAGE_ALARM_LIM_2_FUNC2_LIMIT_LO_LO"},
});

// Both state pages name their labels with the first limit page's prefix, and have no hint,
// OK or Cancel entries.
constexpr auto kAlarmState1Names = NamesWithoutTail({
    {6068, "IDC_FRAME_FUNC1_HI_HI_ALM"},
    {6073, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_HI_ALM_UNACKNOWLEDGED"},
    {6074, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_HI_ALM_STATE"},
    {6076, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_HI_ALM_TIMESTAMP_HIGH"},
    {6078, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_HI_ALM_TIMESTAMP_LOW"},
    {6080, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_HI_ALM_SUBCODE"},
    {6084, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_HI_ALM_VALUE"},
    {6069, "IDC_FRAME_FUNC1_HI_ALM"},
    {6085, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_ALM_UNACKNOWLEDGED"},
    {6087, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_ALM_STATE"},
    {6089, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_ALM_TIMESTAMP_HIGH"},
    {6091, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_ALM_TIMESTAMP_LOW"},
    {6093, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_ALM_SUBCODE"},
    {6095, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_HI_ALM_VALUE"},
    {6070, "IDC_FRAME_FUNC1_LO_ALM"},
    {6098, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_ALM_UNACKNOWLEDGED"},
    {6100, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_ALM_STATE"},
    {6102, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_ALM_TIMESTAMP_HIGH"},
    {6104, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_ALM_TIMESTAMP_LOW"},
    {6106, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_ALM_SUBCODE"},
    {6108, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_ALM_VALUE"},
    {6071, "IDC_FRAME_FUNC1_LO_LO_ALM"},
    {6111, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_LO_ALM_UNACKNOWLEDGED"},
    {6113, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_LO_ALM_STATE"},
    {6115, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_LO_ALM_TIMESTAMP_HIGH"},
    {6117, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_LO_ALM_TIMESTAMP_LOW"},
    {6119, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_LO_ALM_SUBCODE"},
    {6121, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC1_LO_LO_ALM_VALUE"},
});
constexpr auto kAlarmState2Names = NamesWithoutTail({
    {6176, "IDC_FRAME_FUNC2_HI_HI_ALM"},
    {6125, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_HI_ALM_UNACKNOWLEDGED"},
    {6126, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_HI_ALM_STATE"},
    {6128, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_HI_ALM_TIMESTAMP_HIGH"},
    {6130, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_HI_ALM_TIMESTAMP_LOW"},
    {6132, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_HI_ALM_SUBCODE"},
    {6136, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_HI_ALM_VALUE"},
    {6177, "IDC_FRAME_FUNC2_HI_ALM"},
    {6137, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_ALM_UNACKNOWLEDGED"},
    {6139, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_ALM_STATE"},
    {6141, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_ALM_TIMESTAMP_HIGH"},
    {6143, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_ALM_TIMESTAMP_LOW"},
    {6145, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_ALM_SUBCODE"},
    {6147, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_HI_ALM_VALUE"},
    {6178, "IDC_FRAME_FUNC2_LO_ALM"},
    {6150, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_ALM_UNACKNOWLEDGED"},
    {6152, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_ALM_STATE"},
    {6154, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_ALM_TIMESTAMP_HIGH"},
    {6156, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_ALM_TIMESTAMP_LOW"},
    {6158, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_ALM_SUBCODE"},
    {6160, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_ALM_VALUE"},
    {6179, "IDC_FRAME_FUNC2_LO_LO_ALM"},
    {6163, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_LO_ALM_UNACKNOWLEDGED"},
    {6165, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_LO_ALM_STATE"},
    {6167, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_LO_ALM_TIMESTAMP_HIGH"},
    {6169, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_LO_ALM_TIMESTAMP_LOW"},
    {6171, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_LO_ALM_SUBCODE"},
    {6173, "IDC_STATIC_PAGE_ALARM_LIM_1_FUNC2_LO_LO_ALM_VALUE"},
});

constexpr auto kAlarmSum1Names = Names({
    {4326, "IDC_STATIC_PAGE_ALARM_SUM_1_FUNC1_CURRENT_STATE_ALARM_SUM"},
    {4330, "IDC_STATIC_PAGE_ALARM_SUM_1_FUNC1_UNACKNOWLEDGED_STATE_ALARM_SUM"},
    {4334, "IDC_STATIC_PAGE_ALARM_SUM_1_FUNC1_UNREPORTED_STATE_ALARM_SUM"},
    {4338, "IDC_STATIC_PAGE_ALARM_SUM_1_FUNC1_DISABLED_STATE_ALARM_SUM"},
});
constexpr auto kAlarmSum2Names = Names({
    {4362, "IDC_STATIC_PAGE_ALARM_SUM_2_FUNC2_CURRENT_STATE_ALARM_SUM"},
    {4366, "IDC_STATIC_PAGE_ALARM_SUM_2_FUNC2_UNACKNOWLEDGED_STATE_ALARM_SUM"},
    {4370, "IDC_STATIC_PAGE_ALARM_SUM_2_FUNC2_UNREPORTED_STATE_ALARM_SUM"},
    {4374, "IDC_STATIC_PAGE_ALARM_SUM_2_FUNC2_DISABLED_STATE_ALARM_SUM"},
});

constexpr PageTables kTables[] = {
    {u"Page_alarm_lim_1", kAlarmLim1Rows, kAlarmLim1Names},
    {u"Page_alarm_lim_2", kAlarmLim2Rows, kAlarmLim2Names},
    {u"Page_alarm_state_1", kAlarmState1Rows, kAlarmState1Names},
    {u"Page_alarm_state_2", kAlarmState2Rows, kAlarmState2Names},
    {u"Page_alarm_sum_1", kAlarmSum1Rows, kAlarmSum1Names},
    {u"Page_alarm_sum_2", kAlarmSum2Rows, kAlarmSum2Names},
};

}  // namespace

std::span<const PageTables> AlarmPageTables()
{
    return kTables;
}

}  // namespace k7140
