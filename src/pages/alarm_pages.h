// The alarm pages: limits, states and summaries of the two Analog Input blocks. The limit and
// state pages put the unit texts into fixed statics beside their values.
#pragma once

#include "pages/page_class.h"

namespace k7140 {

class Page_alarm_lim_1 : public PageClass<Page_alarm_lim_1, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_alarm_lim_1";
    // The rows' unit statics, in this page's own map copy.
    HRESULT FinalConstruct();
    HRESULT UpdateUnitLabel(LONG parameterId) override;
};

class Page_alarm_lim_2 : public PageClass<Page_alarm_lim_2, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_alarm_lim_2";
    HRESULT FinalConstruct();
    HRESULT UpdateUnitLabel(LONG parameterId) override;
};

class Page_alarm_state_1 : public PageClass<Page_alarm_state_1, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_alarm_state_1";
    HRESULT UpdateUnitLabel(LONG parameterId) override;
};

class Page_alarm_state_2 : public PageClass<Page_alarm_state_2, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_alarm_state_2";
    HRESULT UpdateUnitLabel(LONG parameterId) override;
};

class Page_alarm_sum_1 : public PageClass<Page_alarm_sum_1, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_alarm_sum_1";
};

class Page_alarm_sum_2 : public PageClass<Page_alarm_sum_2, DialogPage> {
public:
    static constexpr char16_t kClassName[] = u"Page_alarm_sum_2";
};

}  // namespace k7140
