// The simulation pages' dialogs: the input and the output simulation of the two Analog Input
// blocks.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {

using namespace page_dialog;

namespace {

// The lines sit 10 units further right than standard lines: label x 20, value x 130, unit
// x 242; the enable line at y 10, value and quality inside a group box at y 45 and 65.
constexpr short kSimulationLabelX = 20;
constexpr short kSimulationValueX = 130;
constexpr short kSimulationUnitX = 242;

constexpr DialogItemTemplate kInput1Items[] = {
    Label(4004, u"func1_SIMULATION_ENABLED", kSimulationLabelX, 10),
    ComboBox(4003, kSimulationValueX, 10),
    Unit(4005, kSimulationUnitX, 10),
    GroupBox(4015, u"Group_simulate_input_1", 10, 30, 292, 55),
    Label(4008, u"func1_SIMULATION_VALUE", kSimulationLabelX, 45),
    EditField(4007, kSimulationValueX, 45),
    Unit(4009, kSimulationUnitX, 45),
    Label(4012, u"func1_SIMULATION_STATUS", kSimulationLabelX, 65),
    ComboBox(4011, kSimulationValueX, 65),
    Unit(4013, kSimulationUnitX, 65),
};
constexpr DialogItemTemplate kInput2Items[] = {
    Label(4040, u"func2_SIMULATION_ENABLED", kSimulationLabelX, 10),
    ComboBox(4039, kSimulationValueX, 10),
    Unit(4041, kSimulationUnitX, 10),
    GroupBox(4051, u"Group_simulate_input_2", 10, 30, 292, 55),
    Label(4044, u"func2_SIMULATION_VALUE", kSimulationLabelX, 45),
    EditField(4043, kSimulationValueX, 45),
    Unit(4045, kSimulationUnitX, 45),
    Label(4048, u"func2_SIMULATION_STATUS", kSimulationLabelX, 65),
    ComboBox(4047, kSimulationValueX, 65),
    Unit(4049, kSimulationUnitX, 65),
};

// Output simulation: target and actual mode at y 10 and 30, the output value and status in
// a group box below them.
constexpr DialogItemTemplate SimulationLabel(WORD valueId, const char16_t* text, short y)
{
    return Label(static_cast<WORD>(valueId + 1), text, kSimulationLabelX, y);
}
constexpr DialogItemTemplate SimulationUnit(WORD valueId, short y)
{
    return Unit(static_cast<WORD>(valueId + 2), kSimulationUnitX, y);
}

constexpr DialogItemTemplate kOutput1Items[] = {
    SimulationLabel(4019, u"func1_TARGET_MODE", 10), ComboBox(4019, kSimulationValueX, 10), SimulationUnit(4019, 10),
    SimulationLabel(4023, u"func1_ACTUAL_MODE", 30), ComboBox(4023, kSimulationValueX, 30), SimulationUnit(4023, 30),
    GroupBox(4035, u"Group_simulate_output_1", 10, 50, 292, 55),
    SimulationLabel(4027, u"func1_OUT_VALUE", 65),   EditField(4027, kSimulationValueX, 65), SimulationUnit(4027, 65),
    SimulationLabel(4031, u"func1_OUT_STATUS", 85),  ComboBox(4031, kSimulationValueX, 85), SimulationUnit(4031, 85),
};
constexpr DialogItemTemplate kOutput2Items[] = {
    SimulationLabel(4055, u"func2_TARGET_MODE", 10), ComboBox(4055, kSimulationValueX, 10), SimulationUnit(4055, 10),
    SimulationLabel(4059, u"func2_ACTUAL_MODE", 30), ComboBox(4059, kSimulationValueX, 30), SimulationUnit(4059, 30),
    GroupBox(4071, u"Group_simulate_output_2", 10, 50, 292, 55),
    SimulationLabel(4063, u"func2_OUT_VALUE", 65),   EditField(4063, kSimulationValueX, 65), SimulationUnit(4063, 65),
    SimulationLabel(4067, u"func2_OUT_STATUS", 85),  ComboBox(4067, kSimulationValueX, 85), SimulationUnit(4067, 85),
};

constexpr DialogTemplate kInput1 = PageTemplate(306, 91, kInput1Items);
constexpr DialogTemplate kInput2 = PageTemplate(306, 91, kInput2Items);
constexpr DialogTemplate kOutput1 = PageTemplate(306, 111, kOutput1Items);
constexpr DialogTemplate kOutput2 = PageTemplate(306, 111, kOutput2Items);

constexpr PageDialogEntry kDialogs[] = {
    {226, &kInput1},
    {246, &kInput2},
    {236, &kOutput1},
    {256, &kOutput2},
};

}  // namespace

std::span<const PageDialogEntry> SimulationPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
