// The information pages of the IconView: one parameter grid each, at the framework's
// information-page level (values stored in the data set, marked for the next download).
#pragma once

#include "pages/page_class.h"

namespace k7140 {

class Page_IV_AnalogInput1 : public PageClass<Page_IV_AnalogInput1, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_AnalogInput1";
};

class Page_IV_AnalogInput2 : public PageClass<Page_IV_AnalogInput2, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_AnalogInput2";
};

class Page_IV_Certification : public PageClass<Page_IV_Certification, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_Certification";
};

class Page_IV_CustomRTD : public PageClass<Page_IV_CustomRTD, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_CustomRTD";
};

class Page_IV_CustomTC : public PageClass<Page_IV_CustomTC, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_CustomTC";
};

class Page_IV_Description : public PageClass<Page_IV_Description, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_Description";
};

class Page_IV_Device : public PageClass<Page_IV_Device, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_Device";
};

class Page_IV_General : public PageClass<Page_IV_General, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_General";
};

class Page_IV_Linearization : public PageClass<Page_IV_Linearization, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_Linearization";
};

class Page_IV_RJ : public PageClass<Page_IV_RJ, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_RJ";
};

class Page_IV_Sensor1 : public PageClass<Page_IV_Sensor1, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_Sensor1";
};

class Page_IV_Sensor2 : public PageClass<Page_IV_Sensor2, InformationPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_IV_Sensor2";
};

}  // namespace k7140
