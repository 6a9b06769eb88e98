#include "views/optional_pages.h"

#include "pageframework/page_framework.h"

namespace k7140 {
namespace {

// The parameters the optional pages depend on.
constexpr LONG kSensorMeasType = 429;  // trans1_SENSOR_MEAS_TYPE
constexpr LONG kLinType1 = 432;        // trans1_LIN_TYPE_1
constexpr LONG kLinType2 = 493;        // trans1_LIN_TYPE_2
constexpr LONG kTcPolyCount = 592;     // trans2_CUSTOM_TC_POLY_COUNT
constexpr LONG kRtdPolyCount = 607;    // trans2_CUSTOM_RTD_POLY_COUNT

// Values of those parameters.
constexpr LONG kSensor2NotAvailable = 220;
constexpr LONG kLinearizationTable = 1;
constexpr LONG kFirstThermocouple = 128;  // "TC type B"
constexpr LONG kLastThermocouple = 140;   // "TC type U"
constexpr LONG kCustomTc = 240;
constexpr LONG kCustomRtd = 241;

// One row per page type: the form it is decided in, and the polynomial count it needs.
enum class Rule { Sensor2, ReferenceJunction, CustomRtd, CustomTc, Linearization };
struct TypeRule {
    LONG type;
    Rule rule;
    LONG minimumCount;
};
constexpr TypeRule kRules[] = {
    {4, Rule::Sensor2, 0},        {5, Rule::ReferenceJunction, 0}, {6, Rule::CustomRtd, 1},
    {7, Rule::CustomTc, 1},       {8, Rule::Linearization, 0},     {13, Rule::Sensor2, 0},
    {14, Rule::Sensor2, 0},       {15, Rule::CustomRtd, 1},        {16, Rule::CustomRtd, 2},
    {17, Rule::CustomRtd, 3},     {18, Rule::CustomRtd, 4},        {19, Rule::CustomRtd, 5},
    {20, Rule::CustomTc, 1},      {21, Rule::CustomTc, 2},         {22, Rule::CustomTc, 3},
    {23, Rule::CustomTc, 4},      {24, Rule::CustomTc, 5},         {25, Rule::CustomTc, 1},
    {26, Rule::Linearization, 0},
};

bool EitherSensorIs(IParameterAccess* dtm, LONG linearization)
{
    return GetParameterInt(dtm, kLinType1) == linearization || GetParameterInt(dtm, kLinType2) == linearization;
}

bool Applies(IParameterAccess* dtm, const TypeRule& rule)
{
    switch (rule.rule) {
    case Rule::Sensor2:
        return GetParameterInt(dtm, kSensorMeasType) != kSensor2NotAvailable;
    case Rule::ReferenceJunction: {
        const LONG type = GetParameterInt(dtm, kLinType1);
        return (type >= kFirstThermocouple && type <= kLastThermocouple) || type == kCustomTc;
    }
    case Rule::CustomRtd:
        return EitherSensorIs(dtm, kCustomRtd) && GetParameterInt(dtm, kRtdPolyCount) >= rule.minimumCount;
    case Rule::CustomTc:
        return EitherSensorIs(dtm, kCustomTc) && GetParameterInt(dtm, kTcPolyCount) >= rule.minimumCount;
    case Rule::Linearization:
        return EitherSensorIs(dtm, kLinearizationTable);
    }
    return true;
}

}  // namespace

HRESULT IsOptionalPageApplicable(IParameterAccess* dtm, LONG type, bool* known, bool* applicable)
{
    if (known == nullptr || applicable == nullptr)
        return E_INVALIDARG;
    for (const TypeRule& rule : kRules) {
        if (rule.type != type)
            continue;
        *known = true;
        *applicable = Applies(dtm, rule);
        return S_OK;
    }
    *known = false;
    *applicable = true;
    return S_OK;
}

}  // namespace k7140
