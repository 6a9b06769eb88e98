#include "pages/data_pages.h"

namespace k7140 {

namespace {

const bool kJoined[] = {
    JoinObjectMap<Page_diagnosis_func1_block>(),
    JoinObjectMap<Page_diagnosis_func2_block>(),
    JoinObjectMap<Page_diagnosis_general>(),
    JoinObjectMap<Page_diagnosis_phys_block>(),
    JoinObjectMap<Page_diagnosis_trans1_block>(),
    JoinObjectMap<Page_diagnosis_trans2_block>(),
    JoinObjectMap<Page_channel_1>(),
    JoinObjectMap<Page_channel_2>(),
    JoinObjectMap<Page_Func1_Block_Mode>(),
    JoinObjectMap<Page_Func2_Block_Mode>(),
    JoinObjectMap<Page_Phys_Block_Mode>(),
    JoinObjectMap<Page_trans1_Block_Mode>(),
    JoinObjectMap<Page_trans2_Block_Mode>(),
    JoinObjectMap<Page_write_locking>(),
    JoinObjectMap<Page_Sensor_Cal1_High>(),
    JoinObjectMap<Page_Sensor_Cal1_Low>(),
    JoinObjectMap<Page_Sensor_Cal1_Method>(),
    JoinObjectMap<Page_Sensor_Cal1_Other>(),
    JoinObjectMap<Page_Sensor_Cal2_High>(),
    JoinObjectMap<Page_Sensor_Cal2_Low>(),
    JoinObjectMap<Page_Sensor_Cal2_Method>(),
    JoinObjectMap<Page_Sensor_Cal2_Other>(),
    JoinObjectMap<Page_simulation_input_1>(),
    JoinObjectMap<Page_simulation_input_2>(),
};

}  // namespace

}  // namespace k7140
