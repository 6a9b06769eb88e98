// The dialog pages that add nothing but data: block status, block modes, channels, write
// locking, sensor calibration and input simulation. Their rows, dialogs and names are tables;
// all their behaviour is the page framework's.
#pragma once

#include "pages/page_class.h"

namespace k7140 {

// Block status.
class Page_diagnosis_func1_block : public PageClass<Page_diagnosis_func1_block, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_diagnosis_func1_block";
};
class Page_diagnosis_func2_block : public PageClass<Page_diagnosis_func2_block, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_diagnosis_func2_block";
};
class Page_diagnosis_general : public PageClass<Page_diagnosis_general, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_diagnosis_general";
};
class Page_diagnosis_phys_block : public PageClass<Page_diagnosis_phys_block, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_diagnosis_phys_block";
};
class Page_diagnosis_trans1_block : public PageClass<Page_diagnosis_trans1_block, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_diagnosis_trans1_block";
};
class Page_diagnosis_trans2_block : public PageClass<Page_diagnosis_trans2_block, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_diagnosis_trans2_block";
};

// Block modes, channels and write locking.
class Page_channel_1 : public PageClass<Page_channel_1, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_channel_1";
};
class Page_channel_2 : public PageClass<Page_channel_2, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_channel_2";
};
class Page_Func1_Block_Mode : public PageClass<Page_Func1_Block_Mode, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Func1_Block_Mode";
};
class Page_Func2_Block_Mode : public PageClass<Page_Func2_Block_Mode, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Func2_Block_Mode";
};
class Page_Phys_Block_Mode : public PageClass<Page_Phys_Block_Mode, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Phys_Block_Mode";
};
class Page_trans1_Block_Mode : public PageClass<Page_trans1_Block_Mode, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_trans1_Block_Mode";
};
class Page_trans2_Block_Mode : public PageClass<Page_trans2_Block_Mode, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_trans2_Block_Mode";
};
class Page_write_locking : public PageClass<Page_write_locking, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_write_locking";
};

// Sensor calibration.
class Page_Sensor_Cal1_High : public PageClass<Page_Sensor_Cal1_High, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Sensor_Cal1_High";
};
class Page_Sensor_Cal1_Low : public PageClass<Page_Sensor_Cal1_Low, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Sensor_Cal1_Low";
};
class Page_Sensor_Cal1_Method : public PageClass<Page_Sensor_Cal1_Method, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Sensor_Cal1_Method";
};
class Page_Sensor_Cal1_Other : public PageClass<Page_Sensor_Cal1_Other, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Sensor_Cal1_Other";
};
class Page_Sensor_Cal2_High : public PageClass<Page_Sensor_Cal2_High, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Sensor_Cal2_High";
};
class Page_Sensor_Cal2_Low : public PageClass<Page_Sensor_Cal2_Low, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Sensor_Cal2_Low";
};
class Page_Sensor_Cal2_Method : public PageClass<Page_Sensor_Cal2_Method, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Sensor_Cal2_Method";
};
class Page_Sensor_Cal2_Other : public PageClass<Page_Sensor_Cal2_Other, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_Sensor_Cal2_Other";
};

// Input simulation.
class Page_simulation_input_1 : public PageClass<Page_simulation_input_1, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_simulation_input_1";
};
class Page_simulation_input_2 : public PageClass<Page_simulation_input_2, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_simulation_input_2";
};

}  // namespace k7140
