// The simulation input pages' Parameter Maps and control name tables: enable, value and
// quality of the simulated input of each Analog Input block.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

constexpr PageRowValues kInput1Rows[] = {
    Editor(940, "Simulation AI 1", 4003, ""),
    Editor(936, "Simulation Value AI 1", 4007, "%g"),
    Editor(939, "Quality", 4011, ""),
};
constexpr PageRowValues kInput2Rows[] = {
    Editor(1058, "Simulation AI 2", 4039, ""),
    Editor(1054, "Simulation Value AI 2", 4043, "%g"),
    Editor(1057, "Quality", 4047, ""),
};

// The group box's entry follows the labels it frames on these pages.
constexpr auto kInput1Names = Names({
    {4004, "IDC_STATIC_PAGE_SIMULATION_INPUT_1_FUNC1_SIMULATION_ENABLED"},
    {4008, "IDC_STATIC_PAGE_SIMULATION_INPUT_1_FUNC1_SIMULATION_VALUE"},
    {4012, "IDC_STATIC_PAGE_SIMULATION_INPUT_1_FUNC1_SIMULATION_STATUS"},
    {4015, "IDC_Page_simulation_input_1Group_simulate_input_1"},
});
constexpr auto kInput2Names = Names({
    {4040, "IDC_STATIC_PAGE_SIMULATION_INPUT_2_FUNC2_SIMULATION_ENABLED"},
    {4044, "IDC_STATIC_PAGE_SIMULATION_INPUT_2_FUNC2_SIMULATION_VALUE"},
    {4048, "IDC_STATIC_PAGE_SIMULATION_INPUT_2_FUNC2_SIMULATION_STATUS"},
    {4051, "IDC_Page_simulation_input_2Group_simulate_input_2"},
});

constexpr PageTables kTables[] = {
    {u"Page_simulation_input_1", kInput1Rows, kInput1Names},
    {u"Page_simulation_input_2", kInput2Rows, kInput2Names},
};

}  // namespace

std::span<const PageTables> SimulationInputPageTables()
{
    return kTables;
}

}  // namespace k7140
