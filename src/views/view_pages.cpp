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

}  // namespace k7140
