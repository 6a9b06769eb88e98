#include "catalogue/catalogue_order.h"

namespace k7140 {

namespace {

constexpr IdRun kInternalFirstIds[] = {{1, 1}, {3, 3}, {2, 2}, {101, 101}, {102, 102}, {103, 103}};
constexpr IdRun kPolynomialsIds[] = {{200, 285}};
constexpr IdRun kCalibrationDatesIds[] = {{286, 301}};
constexpr IdRun kPhysicalIds[] = {{302, 380}};
constexpr IdRun kTransducer1Ids[] = {{381, 552}, {1064, 1071}};
constexpr IdRun kTransducer2Ids[] = {{553, 825}};
constexpr IdRun kAnalogInput1Ids[] = {{826, 943}, {1072, 1074}};
constexpr IdRun kAnalogInput2Ids[] = {{944, 1061}, {1075, 1077}};
constexpr IdRun kChartSettingsIds[] = {{1062, 1062}, {1063, 1063}};
constexpr IdRun kGroupTitlesIds[] = {{1078, 1103}};
constexpr IdRun kOnlineViewOpenIds[] = {{1104, 1104}};

using enum CatalogueSource;

//   records   ids                          what
constexpr CataloguePlace kOrder[] = {
    {kInternal, kInternalFirstIds},        //   1-6   DTM-internal records
    {kTransducer2, kPolynomialsIds},       //   7-92  custom polynomial coefficients
    {kTransducer1, kCalibrationDatesIds},  //  93-108 calibration dates
    {kPhysical, kPhysicalIds},             // 109-187 physical block
    {kTransducer1, kTransducer1Ids},       // 188-367 transducer block 1
    {kTransducer2, kTransducer2Ids},       // 368-640 transducer block 2
    {kAnalogInput1, kAnalogInput1Ids},     // 641-761 analog input block 1
    {kAnalogInput2, kAnalogInput2Ids},     // 762-882 analog input block 2
    {kInternal, kChartSettingsIds},        // 883-884 trend chart settings
    {kGroupTitles, kGroupTitlesIds},       // 885-910 group titles
    {kInternal, kOnlineViewOpenIds},       // 911     online view open
};

}  // namespace

std::span<const CataloguePlace> CatalogueOrder()
{
    return kOrder;
}

}  // namespace k7140
