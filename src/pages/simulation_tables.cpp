// The simulation pages' Parameter Maps and control name tables: enable, value and quality of
// the simulated input of each Analog Input block, and the target mode and the output the user
// sets by hand in MAN.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

constexpr PageRowValues kInput1Rows[] = {
    Editor(940, "Simulation AI 1", 4003, ""),
    Editor(936, "Simulation Value AI 1", 4007, "%g"),
    Editor(939, "Quality", 4011, ""),
};
constexpr DWORD kColourChildren = 0x04;

constexpr PageRowValues kOutput1Rows[] = {
    Editor(850, "Target Mode", 4019, "", kColourChildren),
    Dynamic(854),
    Display(853, "Actual Mode", 4023, ""),
    Dynamic(869),
    Editor(868, "Output Value AI 1", 4027, "%g"),
    Editor(870, "Status (Output)", 4031, "", kColourChildren),
};
constexpr PageRowValues kOutput2Rows[] = {
    Editor(968, "Target Mode", 4055, "", kColourChildren),
    Dynamic(972),
    Display(971, "Actual Mode", 4059, ""),
    Dynamic(987),
    Editor(986, "Output Value AI 2", 4063, "%g"),
    Editor(988, "Status (Output)", 4067, "", kColourChildren),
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

// The group box frames the output lines.
constexpr auto kOutput1Names = Names({
    {4020, "IDC_STATIC_PAGE_SIMULATION_OUTPUT_1_FUNC1_TARGET_MODE"},
    {4024, "IDC_STATIC_PAGE_SIMULATION_OUTPUT_1_FUNC1_ACTUAL_MODE"},
    {4035, "IDC_Page_simulation_output_1Group_simulate_output_1"},
    {4028, "IDC_STATIC_PAGE_SIMULATION_OUTPUT_1_FUNC1_OUT_VALUE"},
    {4032, "IDC_STATIC_PAGE_SIMULATION_OUTPUT_1_FUNC1_OUT_STATUS"},
});
constexpr auto kOutput2Names = Names({
    {4056, "IDC_STATIC_PAGE_SIMULATION_OUTPUT_2_FUNC2_TARGET_MODE"},
    {4060, "IDC_STATIC_PAGE_SIMULATION_OUTPUT_2_FUNC2_ACTUAL_MODE"},
    {4071, "IDC_Page_simulation_output_2Group_simulate_output_2"},
    {4064, "IDC_STATIC_PAGE_SIMULATION_OUTPUT_2_FUNC2_OUT_VALUE"},
    {4068, "IDC_STATIC_PAGE_SIMULATION_OUTPUT_2_FUNC2_OUT_STATUS"},
});

constexpr PageTables kTables[] = {
    {u"Page_simulation_input_1", kInput1Rows, kInput1Names},
    {u"Page_simulation_input_2", kInput2Rows, kInput2Names},
    {u"Page_simulation_output_1", kOutput1Rows, kOutput1Names},
    {u"Page_simulation_output_2", kOutput2Rows, kOutput2Names},
};

}  // namespace

std::span<const PageTables> SimulationPageTables()
{
    return kTables;
}

}  // namespace k7140
