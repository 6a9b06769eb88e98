#include "pages/page_tables.h"

namespace k7140 {

namespace {

constexpr PageTableGroup kGroups[] = {
    &AlarmPageTables,      &BlockStatusPageTables, &SettingPageTables,       &SensorCalibrationPageTables,
    &SimulationPageTables, &LiveDisplayPageTables, &TrendAndResetPageTables, &InformationPageTables,
};

}  // namespace

const PageTables* FindPageTables(std::u16string_view className)
{
    for (PageTableGroup group : kGroups)
        for (const PageTables& tables : group())
            if (className == tables.className)
                return &tables;
    return nullptr;
}

std::span<const PageTableGroup> PageTableGroups()
{
    return kGroups;
}

}  // namespace k7140
