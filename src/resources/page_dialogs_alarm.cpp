// The alarm pages' dialogs: limits, states and summaries of the two Analog Input blocks.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {

using namespace page_dialog;

namespace {

// Limits: one standard line per limit (label, edit field, unit static).
constexpr DialogItemTemplate kAlarmLim1Items[] = {
    LineLabel(4344, u"func1_LIMIT_HI_HI", 0), LineEdit(4343, 0), LineUnit(4345, 0),
    LineLabel(4348, u"func1_LIMIT_HI", 1),    LineEdit(4347, 1), LineUnit(4349, 1),
    LineLabel(4352, u"func1_LIMIT_LO", 2),    LineEdit(4351, 2), LineUnit(4353, 2),
    LineLabel(4356, u"func1_LIMIT_LO_LO", 3), LineEdit(4355, 3), LineUnit(4357, 3),
};
constexpr DialogItemTemplate kAlarmLim2Items[] = {
    LineLabel(4380, u"func2_LIMIT_HI_HI", 0), LineEdit(4379, 0), LineUnit(4381, 0),
    LineLabel(4384, u"func2_LIMIT_HI", 1),    LineEdit(4383, 1), LineUnit(4385, 1),
    LineLabel(4388, u"func2_LIMIT_LO", 2),    LineEdit(4387, 2), LineUnit(4389, 2),
    LineLabel(4392, u"func2_LIMIT_LO_LO", 3), LineEdit(4391, 3), LineUnit(4393, 3),
};

// States: four group boxes of 275 x 110 at x 5, each holding six lines 15 units apart from
// 15 units below its top; only the alarm value line has a unit static.
constexpr short kBoxTop[] = {5, 120, 235, 350};
constexpr short kStateLabelX = 15;
constexpr short kStateValueX = 125;
constexpr short kStateUnitX = 237;

constexpr short StateLineY(int box, int line)
{
    return static_cast<short>(kBoxTop[box] + 15 * (line + 1));
}
constexpr DialogItemTemplate StateBox(WORD id, const char16_t* text, int box)
{
    return GroupBox(id, text, 5, kBoxTop[box], 275, 110);
}
constexpr DialogItemTemplate StateLabel(WORD id, const char16_t* text, int box, int line)
{
    return Label(id, text, kStateLabelX, StateLineY(box, line));
}
constexpr DialogItemTemplate StateEdit(WORD id, int box, int line)
{
    return EditField(id, kStateValueX, StateLineY(box, line));
}
constexpr DialogItemTemplate StateCombo(WORD id, int box, int line)
{
    return ComboBox(id, kStateValueX, StateLineY(box, line));
}
constexpr DialogItemTemplate StateUnit(WORD id, int box, int line)
{
    return Unit(id, kStateUnitX, StateLineY(box, line));
}

constexpr DialogItemTemplate kAlarmState1Items[] = {
    StateBox(6068, u"State of the upper limit of alarms", 0),
    StateLabel(6073, u"func1_HI_HI_ALM_UNACKNOWLEDGED", 0, 0), StateEdit(6072, 0, 0),
    StateLabel(6074, u"func1_HI_HI_ALM_STATE", 0, 1), StateCombo(6075, 0, 1),
    StateLabel(6076, u"func1_HI_HI_ALM_TIMESTAMP_HIGH", 0, 2), StateEdit(6077, 0, 2),
    StateLabel(6078, u"func1_HI_HI_ALM_TIMESTAMP_LOW", 0, 3), StateEdit(6079, 0, 3),
    StateLabel(6080, u"func1_HI_HI_ALM_SUBCODE", 0, 4), StateEdit(6081, 0, 4),
    StateLabel(6084, u"func1_HI_HI_ALM_VALUE", 0, 5), StateEdit(6083, 0, 5), StateUnit(6082, 0, 5),
    StateBox(6069, u"State of the upper limit of warnings", 1),
    StateLabel(6085, u"func1_HI_ALM_UNACKNOWLEDGED", 1, 0), StateEdit(6086, 1, 0),
    StateLabel(6087, u"func1_HI_ALM_STATE", 1, 1), StateCombo(6088, 1, 1),
    StateLabel(6089, u"func1_HI_ALM_TIMESTAMP_HIGH", 1, 2), StateEdit(6090, 1, 2),
    StateLabel(6091, u"func1_HI_ALM_TIMESTAMP_LOW", 1, 3), StateEdit(6092, 1, 3),
    StateLabel(6093, u"func1_HI_ALM_SUBCODE", 1, 4), StateEdit(6094, 1, 4),
    StateLabel(6095, u"func1_HI_ALM_VALUE", 1, 5), StateEdit(6096, 1, 5), StateUnit(6097, 1, 5),
    StateBox(6070, u"State of the lower limit of warning", 2),
    StateLabel(6098, u"func1_LO_ALM_UNACKNOWLEDGED", 2, 0), StateEdit(6099, 2, 0),
    StateLabel(6100, u"func1_LO_ALM_STATE", 2, 1), StateCombo(6101, 2, 1),
    StateLabel(6102, u"func1_LO_ALM_TIMESTAMP_HIGH", 2, 2), StateEdit(6103, 2, 2),
    StateLabel(6104, u"func1_LO_ALM_TIMESTAMP_LOW", 2, 3), StateEdit(6105, 2, 3),
    StateLabel(6106, u"func1_LO_ALM_SUBCODE", 2, 4), StateEdit(6107, 2, 4),
    StateLabel(6108, u"func1_LO_ALM_VALUE", 2, 5), StateEdit(6109, 2, 5), StateUnit(6110, 2, 5),
    StateBox(6071, u"State of the lower limit of alarms", 3),
    StateLabel(6111, u"func1_LO_LO_ALM_UNACKNOWLEDGED", 3, 0), StateEdit(6112, 3, 0),
    StateLabel(6113, u"func1_LO_LO_ALM_STATE", 3, 1), StateCombo(6114, 3, 1),
    StateLabel(6115, u"func1_LO_LO_ALM_TIMESTAMP_HIGH", 3, 2), StateEdit(6116, 3, 2),
    StateLabel(6117, u"func1_LO_LO_ALM_TIMESTAMP_LOW", 3, 3), StateEdit(6118, 3, 3),
    StateLabel(6119, u"func1_LO_LO_ALM_SUBCODE", 3, 4), StateEdit(6120, 3, 4),
    StateLabel(6121, u"func1_LO_LO_ALM_VALUE", 3, 5), StateEdit(6122, 3, 5), StateUnit(6123, 3, 5),
};
constexpr DialogItemTemplate kAlarmState2Items[] = {
    StateBox(6176, u"State of the upper limit of alarms", 0),
    StateLabel(6125, u"func2_HI_HI_ALM_UNACKNOWLEDGED", 0, 0), StateEdit(6124, 0, 0),
    StateLabel(6126, u"func2_HI_HI_ALM_STATE", 0, 1), StateCombo(6127, 0, 1),
    StateLabel(6128, u"func2_HI_HI_ALM_TIMESTAMP_HIGH", 0, 2), StateEdit(6129, 0, 2),
    StateLabel(6130, u"func2_HI_HI_ALM_TIMESTAMP_LOW", 0, 3), StateEdit(6131, 0, 3),
    StateLabel(6132, u"func2_HI_HI_ALM_SUBCODE", 0, 4), StateEdit(6133, 0, 4),
    StateLabel(6136, u"func2_HI_HI_ALM_VALUE", 0, 5), StateEdit(6135, 0, 5), StateUnit(6134, 0, 5),
    StateBox(6177, u"State of the upper limit of warnings", 1),
    StateLabel(6137, u"func2_HI_ALM_UNACKNOWLEDGED", 1, 0), StateEdit(6138, 1, 0),
    StateLabel(6139, u"func2_HI_ALM_STATE", 1, 1), StateCombo(6140, 1, 1),
    StateLabel(6141, u"func2_HI_ALM_TIMESTAMP_HIGH", 1, 2), StateEdit(6142, 1, 2),
    StateLabel(6143, u"func2_HI_ALM_TIMESTAMP_LOW", 1, 3), StateEdit(6144, 1, 3),
    StateLabel(6145, u"func2_HI_ALM_SUBCODE", 1, 4), StateEdit(6146, 1, 4),
    StateLabel(6147, u"func2_HI_ALM_VALUE", 1, 5), StateEdit(6148, 1, 5), StateUnit(6149, 1, 5),
    StateBox(6178, u"State of the lower limit of warning", 2),
    StateLabel(6150, u"func2_LO_ALM_UNACKNOWLEDGED", 2, 0), StateEdit(6151, 2, 0),
    StateLabel(6152, u"func2_LO_ALM_STATE", 2, 1), StateCombo(6153, 2, 1),
    StateLabel(6154, u"func2_LO_ALM_TIMESTAMP_HIGH", 2, 2), StateEdit(6155, 2, 2),
    StateLabel(6156, u"func2_LO_ALM_TIMESTAMP_LOW", 2, 3), StateEdit(6157, 2, 3),
    StateLabel(6158, u"func2_LO_ALM_SUBCODE", 2, 4), StateEdit(6159, 2, 4),
    StateLabel(6160, u"func2_LO_ALM_VALUE", 2, 5), StateEdit(6161, 2, 5), StateUnit(6162, 2, 5),
    StateBox(6179, u"State of the lower limit of alarms", 3),
    StateLabel(6163, u"func2_LO_LO_ALM_UNACKNOWLEDGED", 3, 0), StateEdit(6164, 3, 0),
    StateLabel(6165, u"func2_LO_LO_ALM_STATE", 3, 1), StateCombo(6166, 3, 1),
    StateLabel(6167, u"func2_LO_LO_ALM_TIMESTAMP_HIGH", 3, 2), StateEdit(6168, 3, 2),
    StateLabel(6169, u"func2_LO_LO_ALM_TIMESTAMP_LOW", 3, 3), StateEdit(6170, 3, 3),
    StateLabel(6171, u"func2_LO_LO_ALM_SUBCODE", 3, 4), StateEdit(6172, 3, 4),
    StateLabel(6173, u"func2_LO_LO_ALM_VALUE", 3, 5), StateEdit(6174, 3, 5), StateUnit(6175, 3, 5),
};

// Summaries: four labels of 115 units at x 10 and bit lists of 150 x 60 at x 130.
constexpr short kSummaryY[] = {10, 75, 140, 205};

constexpr DialogItemTemplate SummaryLabel(WORD id, const char16_t* text, int line)
{
    return Label(id, text, 10, kSummaryY[line], 115);
}
constexpr DialogItemTemplate SummaryBits(WORD id, int line)
{
    return OutsideControl(id, kBitListClass, 130, kSummaryY[line], 150, 60);
}

constexpr DialogItemTemplate kAlarmSum1Items[] = {
    SummaryLabel(4326, u"func1_CURRENT_STATE_ALARM_SUM", 0),        SummaryBits(4325, 0),
    SummaryLabel(4330, u"func1_UNACKNOWLEDGED_STATE_ALARM_SUM", 1), SummaryBits(4329, 1),
    SummaryLabel(4334, u"func1_UNREPORTED_STATE_ALARM_SUM", 2),     SummaryBits(4333, 2),
    SummaryLabel(4338, u"func1_DISABLED_STATE_ALARM_SUM", 3),       SummaryBits(4337, 3),
};
constexpr DialogItemTemplate kAlarmSum2Items[] = {
    SummaryLabel(4362, u"func2_CURRENT_STATE_ALARM_SUM", 0),        SummaryBits(4361, 0),
    SummaryLabel(4366, u"func2_UNACKNOWLEDGED_STATE_ALARM_SUM", 1), SummaryBits(4365, 1),
    SummaryLabel(4370, u"func2_UNREPORTED_STATE_ALARM_SUM", 2),     SummaryBits(4369, 2),
    SummaryLabel(4374, u"func2_DISABLED_STATE_ALARM_SUM", 3),       SummaryBits(4373, 3),
};

constexpr auto kSummaryBitsData = BitListData(5953, 2593);
constexpr DialogInitEntry kAlarmSum1Init[] = {
    InitEntry(4325, kSummaryBitsData), InitEntry(4329, kSummaryBitsData),
    InitEntry(4333, kSummaryBitsData), InitEntry(4337, kSummaryBitsData),
};
constexpr DialogInitEntry kAlarmSum2Init[] = {
    InitEntry(4361, kSummaryBitsData), InitEntry(4365, kSummaryBitsData),
    InitEntry(4369, kSummaryBitsData), InitEntry(4373, kSummaryBitsData),
};

constexpr DialogTemplate kAlarmLim1 = PageTemplate(276, 91, kAlarmLim1Items);
constexpr DialogTemplate kAlarmLim2 = PageTemplate(276, 91, kAlarmLim2Items);
constexpr DialogTemplate kAlarmState1 = PageTemplate(286, 466, kAlarmState1Items);
constexpr DialogTemplate kAlarmState2 = PageTemplate(286, 466, kAlarmState2Items);
constexpr DialogTemplate kAlarmSum1 = PageTemplate(286, 271, kAlarmSum1Items, kAlarmSum1Init);
constexpr DialogTemplate kAlarmSum2 = PageTemplate(286, 271, kAlarmSum2Items, kAlarmSum2Init);

constexpr PageDialogEntry kDialogs[] = {
    {516, &kAlarmLim1}, {536, &kAlarmLim2},   {549, &kAlarmState1},
    {567, &kAlarmState2}, {506, &kAlarmSum1}, {526, &kAlarmSum2},
};

}  // namespace

std::span<const PageDialogEntry> AlarmPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
