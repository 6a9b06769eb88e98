#include "views/view_pages.h"

#include <span>
#include <string_view>

#include "resources/class_table.h"

namespace k7140 {
namespace {

constexpr const char16_t* kIconViewPages[] = {
    u"Page_IV_Device",     u"Page_IV_Description", u"Page_IV_General",       u"Page_IV_Sensor1",
    u"Page_IV_Sensor2",    u"Page_IV_RJ",          u"Page_IV_CustomRTD",     u"Page_IV_CustomTC",
    u"Page_IV_Linearization", u"Page_IV_AnalogInput1", u"Page_IV_AnalogInput2",
};

constexpr const char16_t* kParametrizationPages[] = {
    u"Page_simulation_input_1", u"Page_simulation_output_1", u"Page_simulation_input_2",
    u"Page_simulation_output_2", u"Page_reset",               u"Page_Phys_Block_Mode",
    u"Page_trans1_Block_Mode",  u"Page_trans2_Block_Mode",   u"Page_Func1_Block_Mode",
    u"Page_Func2_Block_Mode",   u"Page_channel_1",           u"Page_channel_2",
    u"Page_Sensor_Cal1_Low",    u"Page_Sensor_Cal1_High",    u"Page_Sensor_Cal1_Method",
    u"Page_Sensor_Cal1_Other",  u"Page_Sensor_Cal2_Low",     u"Page_Sensor_Cal2_High",
    u"Page_Sensor_Cal2_Method", u"Page_Sensor_Cal2_Other",   u"Page_write_locking",
    u"Page_display_out",        u"Page_display_measure",     u"Page_display_scondary",
    u"Page_process_yt",         u"Page_alarm_sum_1",         u"Page_alarm_lim_1",
    u"Page_alarm_state_1",      u"Page_alarm_sum_2",         u"Page_alarm_lim_2",
    u"Page_alarm_state_2",      u"Page_diagnosis_general",   u"Page_diagnosis_phys_block",
    u"Page_diagnosis_trans1_block", u"Page_diagnosis_trans2_block", u"Page_diagnosis_func1_block",
    u"Page_diagnosis_func2_block",
};

std::vector<CLSID> ClassesByName(std::span<const char16_t* const> names)
{
    std::vector<CLSID> classes;
    for (const char16_t* name : names)
        for (const ClassTableRow& row : ClassTable())
            if (std::u16string_view(row.className) == name) {
                classes.push_back(row.clsid);
                break;
            }
    return classes;
}

}  // namespace

std::vector<CLSID> IconViewPageClasses() { return ClassesByName(kIconViewPages); }

std::vector<CLSID> ParametrizationPageClasses() { return ClassesByName(kParametrizationPages); }

}  // namespace k7140
