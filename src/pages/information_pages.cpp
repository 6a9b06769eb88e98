#include "pages/information_pages.h"

namespace k7140 {

namespace {

const bool kJoined[] = {
    JoinObjectMap<Page_IV_AnalogInput1>(),
    JoinObjectMap<Page_IV_AnalogInput2>(),
    JoinObjectMap<Page_IV_Certification>(),
    JoinObjectMap<Page_IV_CustomRTD>(),
    JoinObjectMap<Page_IV_CustomTC>(),
    JoinObjectMap<Page_IV_Description>(),
    JoinObjectMap<Page_IV_Device>(),
    JoinObjectMap<Page_IV_General>(),
    JoinObjectMap<Page_IV_Linearization>(),
    JoinObjectMap<Page_IV_RJ>(),
    JoinObjectMap<Page_IV_Sensor1>(),
    JoinObjectMap<Page_IV_Sensor2>(),
};

}  // namespace

}  // namespace k7140
