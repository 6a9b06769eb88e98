// The live display pages' Parameter Maps and control name tables: measured values, outputs
// and secondary values, each re-read every 2000 ms while the page is shown.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

constexpr DWORD kColourChildren = 0x04;

constexpr PageRowValues kMeasureRows[] = {
    Dynamic(418),
    Display(417, "Measured Value", 4256, "%.4f"),
    Display(419, "Status (Measured Value)", 4260, ""),
    Dynamic(424),
    Display(423, "Process Temperature Channel 1", 4265, "%.4f"),
    Display(425, "Quality", 4269, ""),
    Dynamic(427),
    Display(426, "Process Temperature Channel 2", 4274, "%.4f"),
    Display(428, "Quality", 4278, ""),
    Dynamic(505),
    Display(504, "Internal Temperature", 4283, "%g"),
    Display(506, "Internal temperature status", 4287, ""),
};

// The outputs can become editable (in MAN); the bars show them read-only within their scale.
constexpr PageRowValues kOutputRows[] = {
    Dynamic(869),
    Editor(868, "Output Value AI 1", 4238, "%g"),
    Editor(870, "Status (Output)", 4242, "", kColourChildren),
    Dynamic(987),
    Editor(986, "Output Value AI 2", 4246, "%g"),
    Editor(988, "Status (Output)", 4250, "", kColourChildren),
    Display(868, "func1_OUT_VALUE", 4236, "%g"),
    Display(874, "func1_OUTPUT_SCALE_LOWER_VALUE", 4236, "%.4f"),
    Display(876, "func1_OUTPUT_SCALE_UPPER_VALUE", 4236, "%.4f"),
    Display(986, "func2_OUT_VALUE", 4237, "%g"),
    Display(992, "func2_OUTPUT_SCALE_LOWER_VALUE", 4237, "%.4f"),
    Display(994, "func2_OUTPUT_SCALE_UPPER_VALUE", 4237, "%.4f"),
};

constexpr PageRowValues kSecondaryRows[] = {
    Dynamic(446),
    Display(445, "Input Malfunction", 4294, ""),
    Dynamic(448),
    Display(447, "Sensor 1 Malfunction", 4298, ""),
    Dynamic(450),
    Display(449, "Sensor 2 Malfunction", 4302, ""),
    Dynamic(542),
    Display(541, "Hardware Error", 4306, ""),
    Dynamic(470),
    Display(469, "Reference Junction Temperature", 4311, "%.4f"),
};

constexpr auto kMeasureNames = Names({
    {4264, "IDC_Page_display_measureGroup_primary"},
    {4257, "IDC_STATIC_PAGE_DISPLAY_MEASURE_TRANS1_PRIMARY_VALUE"},
    {4261, "IDC_STATIC_PAGE_DISPLAY_MEASURE_TRANS1_PRIMARY_VALUE_STATUS"},
    {4273, "IDC_Page_display_measureGroup_measure_1"},
    {4266, "IDC_STATIC_PAGE_DISPLAY_MEASURE_TRANS1_SECONDARY_VALUE_1"},
    {4270, "IDC_STATIC_PAGE_DISPLAY_MEASURE_TRANS1_SECONDARY_VALUE_STATUS_1"},
    {4282, "IDC_Page_display_measureGroup_measure_2"},
    {4275, "IDC_STATIC_PAGE_DISPLAY_MEASURE_TRANS1_SECONDARY_VALUE_2"},
    {4279, "IDC_STATIC_PAGE_DISPLAY_MEASURE_TRANS1_SECONDARY_VALUE_STATUS_2"},
    {4291, "IDC_Page_display_measureGroup_measure_3"},
    {4284, "IDC_STATIC_PAGE_DISPLAY_MEASURE_TRANS1_INTERN_TEMP"},
    {4288, "IDC_STATIC_PAGE_DISPLAY_MEASURE_TRANS1_INTERN_TEMP_STATUS"},
});
constexpr auto kOutputNames = Names({
    {4239, "IDC_STATIC_PAGE_DISPLAY_OUT_FUNC1_OUT_VALUE"},
    {4243, "IDC_STATIC_PAGE_DISPLAY_OUT_FUNC1_OUT_STATUS"},
    {4247, "IDC_STATIC_PAGE_DISPLAY_OUT_FUNC2_OUT_VALUE"},
    {4251, "IDC_STATIC_PAGE_DISPLAY_OUT_FUNC2_OUT_STATUS"},
    {4236, "IDC_Page_display_outBarVal_out_display_1"},
    {4237, "IDC_Page_display_outBarVal_out_display_2"},
});
constexpr auto kSecondaryNames = Names({
    {4295, "IDC_STATIC_PAGE_DISPLAY_SCONDARY_TRANS1_INPUT_FAULT_GEN"},
    {4299, "IDC_STATIC_PAGE_DISPLAY_SCONDARY_TRANS1_INPUT_FAULT_1"},
    {4303, "IDC_STATIC_PAGE_DISPLAY_SCONDARY_TRANS1_INPUT_FAULT_2"},
    {4307, "IDC_STATIC_PAGE_DISPLAY_SCONDARY_TRANS1_HW_ERROR"},
    {4310, "IDC_Page_display_scondaryGroup_display_secondary"},
    {4312, "IDC_STATIC_PAGE_DISPLAY_SCONDARY_TRANS1_RJ_TEMP"},
});

constexpr PageTables kTables[] = {
    {u"Page_display_measure", kMeasureRows, kMeasureNames},
    {u"Page_display_out", kOutputRows, kOutputNames},
    {u"Page_display_scondary", kSecondaryRows, kSecondaryNames},
};

}  // namespace

std::span<const PageTables> LiveDisplayPageTables()
{
    return kTables;
}

}  // namespace k7140
