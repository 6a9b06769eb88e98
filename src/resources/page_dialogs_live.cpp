// The live display pages' dialogs: measured values, outputs and secondary values. Lines are
// standard lines (label value + 1, unit value + 2) inside the group boxes they belong to; the
// outside controls start from their template extent.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {

using namespace page_dialog;

namespace {

// A line inside a group box: label x 15, value x 125, unit x 237.
constexpr short kBoxedLabelX = 15;
constexpr short kBoxedValueX = 125;
constexpr short kBoxedUnitX = 237;

constexpr DialogItemTemplate BoxedLabel(WORD valueId, const char16_t* text, short y)
{
    return Label(static_cast<WORD>(valueId + 1), text, kBoxedLabelX, y);
}
constexpr DialogItemTemplate BoxedUnit(WORD valueId, short y)
{
    return Unit(static_cast<WORD>(valueId + 2), kBoxedUnitX, y);
}

// Measured values: four group boxes of two lines each, 60 units apart.
constexpr short BoxTop(int box)
{
    return static_cast<short>(5 + 60 * box);
}
constexpr short BoxLine(int box, int line)
{
    return static_cast<short>(BoxTop(box) + 15 + 20 * line);
}
constexpr DialogItemTemplate MeasureBox(WORD id, const char16_t* text, int box)
{
    return GroupBox(id, text, 5, BoxTop(box), 296, 55);
}

constexpr DialogItemTemplate kMeasureItems[] = {
    MeasureBox(4264, u"Group_primary", 0),
    BoxedLabel(4256, u"trans1_PRIMARY_VALUE", BoxLine(0, 0)),
    EditField(4256, kBoxedValueX, BoxLine(0, 0)),
    BoxedUnit(4256, BoxLine(0, 0)),
    BoxedLabel(4260, u"trans1_PRIMARY_VALUE_STATUS", BoxLine(0, 1)),
    ComboBox(4260, kBoxedValueX, BoxLine(0, 1)),
    BoxedUnit(4260, BoxLine(0, 1)),
    MeasureBox(4273, u"Group_measure_1", 1),
    BoxedLabel(4265, u"trans1_SECONDARY_VALUE_1", BoxLine(1, 0)),
    EditField(4265, kBoxedValueX, BoxLine(1, 0)),
    BoxedUnit(4265, BoxLine(1, 0)),
    BoxedLabel(4269, u"trans1_SECONDARY_VALUE_STATUS_1", BoxLine(1, 1)),
    ComboBox(4269, kBoxedValueX, BoxLine(1, 1)),
    BoxedUnit(4269, BoxLine(1, 1)),
    MeasureBox(4282, u"Group_measure_2", 2),
    BoxedLabel(4274, u"trans1_SECONDARY_VALUE_2", BoxLine(2, 0)),
    EditField(4274, kBoxedValueX, BoxLine(2, 0)),
    BoxedUnit(4274, BoxLine(2, 0)),
    BoxedLabel(4278, u"trans1_SECONDARY_VALUE_STATUS_2", BoxLine(2, 1)),
    ComboBox(4278, kBoxedValueX, BoxLine(2, 1)),
    BoxedUnit(4278, BoxLine(2, 1)),
    MeasureBox(4291, u"Group_measure_3", 3),
    BoxedLabel(4283, u"trans1_INTERN_TEMP", BoxLine(3, 0)),
    EditField(4283, kBoxedValueX, BoxLine(3, 0)),
    BoxedUnit(4283, BoxLine(3, 0)),
    BoxedLabel(4287, u"trans1_INTERN_TEMP_STATUS", BoxLine(3, 1)),
    ComboBox(4287, kBoxedValueX, BoxLine(3, 1)),
    BoxedUnit(4287, BoxLine(3, 1)),
};

// Outputs: per block the output value and status lines, then the bar of the output within
// its scale.
constexpr DialogItemTemplate OutputBar(WORD id, const char16_t* name, short y)
{
    DialogItemTemplate bar = OutsideControl(id, kBarDisplayClass, kLabelX, y, 256, 40);
    bar.text = name;
    return bar;
}

constexpr DialogItemTemplate kOutputItems[] = {
    StandardLabel(4238, u"func1_OUT_VALUE", 0),  LineEdit(4238, 0),  StandardUnit(4238, 0),
    StandardLabel(4242, u"func1_OUT_STATUS", 1), LineCombo(4242, 1), StandardUnit(4242, 1),
    OutputBar(4236, u"BarVal_out_display_1", 50),
    StandardLabel(4246, u"func2_OUT_VALUE", 5),  LineEdit(4246, 5),  StandardUnit(4246, 5),
    StandardLabel(4250, u"func2_OUT_STATUS", 6), LineCombo(4250, 6), StandardUnit(4250, 6),
    OutputBar(4237, u"BarVal_out_display_2", 150),
};
constexpr auto kBarData = ExtentData(HimetricWidth(256), HimetricHeight(40));
constexpr DialogInitEntry kOutputInit[] = {InitEntry(4236, kBarData), InitEntry(4237, kBarData)};

// Secondary values: four bit lists of 150 x 50 and the reference junction's temperature in a
// group box below them.
constexpr short kFaultY[] = {10, 65, 120, 175};
constexpr DialogItemTemplate FaultLabel(WORD listId, const char16_t* text, int line)
{
    return Label(static_cast<WORD>(listId + 1), text, kLabelX, kFaultY[line], 115);
}
constexpr DialogItemTemplate FaultList(WORD id, int line)
{
    return OutsideControl(id, kBitListClass, 130, kFaultY[line], 150, 50);
}

constexpr DialogItemTemplate kSecondaryItems[] = {
    FaultLabel(4294, u"trans1_INPUT_FAULT_GEN", 0), FaultList(4294, 0),
    FaultLabel(4298, u"trans1_INPUT_FAULT_1", 1),   FaultList(4298, 1),
    FaultLabel(4302, u"trans1_INPUT_FAULT_2", 2),   FaultList(4302, 2),
    FaultLabel(4306, u"trans1_HW_ERROR", 3),        FaultList(4306, 3),
    GroupBox(4310, u"Group_display_secondary", 5, 230, 301, 35),
    BoxedLabel(4311, u"trans1_RJ_TEMP", 245),
    EditField(4311, kBoxedValueX, 245),
    BoxedUnit(4311, 245),
};
constexpr auto kFaultData = BitListData(HimetricWidth(150), HimetricHeight(50));
constexpr DialogInitEntry kSecondaryInit[] = {
    InitEntry(4294, kFaultData),
    InitEntry(4298, kFaultData),
    InitEntry(4302, kFaultData),
    InitEntry(4306, kFaultData),
};

constexpr DialogTemplate kMeasure = PageTemplate(306, 251, kMeasureItems);
constexpr DialogTemplate kOutput = PageTemplate(276, 221, kOutputItems, kOutputInit);
constexpr DialogTemplate kSecondary = PageTemplate(311, 271, kSecondaryItems, kSecondaryInit);

constexpr PageDialogEntry kDialogs[] = {
    {456, &kMeasure},
    {446, &kOutput},
    {466, &kSecondary},
};

}  // namespace

std::span<const PageDialogEntry> LiveDisplayPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
