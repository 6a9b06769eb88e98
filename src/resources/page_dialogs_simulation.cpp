// The simulation pages' dialogs: the input simulation of the two Analog Input blocks.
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

constexpr DialogTemplate kInput1 = PageTemplate(306, 91, kInput1Items);
constexpr DialogTemplate kInput2 = PageTemplate(306, 91, kInput2Items);

constexpr PageDialogEntry kDialogs[] = {
    {226, &kInput1},
    {246, &kInput2},
};

}  // namespace

std::span<const PageDialogEntry> SimulationInputPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
