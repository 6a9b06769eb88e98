#include "dataset/unit_conversion.h"

namespace k7140 {
namespace {

constexpr double kCelsiusOffset = 273.15;
constexpr double kFahrenheitScale = 1.8;
constexpr double kFahrenheitOffset = 32.0;
constexpr double kRankineOffset = 491.67;
// The factor from °F or °R to °C, as the device's own tables write it.
constexpr double kFromFahrenheitScale = 0.5555555555555556;

// A temperature in °C from one of the four temperature units.
double ToCelsius(ULONG unit, double x)
{
    switch (unit) {
    case kUnitKelvin: return x - kCelsiusOffset;
    case kUnitFahrenheit: return (x - kFahrenheitOffset) * kFromFahrenheitScale;
    case kUnitRankine: return (x - kRankineOffset) * kFromFahrenheitScale;
    default: return x;
    }
}

double FromCelsius(ULONG unit, double c)
{
    switch (unit) {
    case kUnitKelvin: return c + kCelsiusOffset;
    case kUnitFahrenheit: return c * kFahrenheitScale + kFahrenheitOffset;
    case kUnitRankine: return c * kFahrenheitScale + kRankineOffset;
    default: return c;
    }
}

// The voltage and resistance pairs and their factors, as the device's tables give them.
struct ElectricalPair {
    ULONG from;
    ULONG to;
    double factor;
};
constexpr ElectricalPair kElectricalPairs[] = {
    {kUnitVolt, kUnitMilliVolt, 1000.0},       {kUnitVolt, kUnitMicroVolt, 1000000.0},
    {kUnitMilliVolt, kUnitVolt, 0.001},        {kUnitMilliVolt, kUnitMicroVolt, 1000.0},
    {kUnitMicroVolt, kUnitVolt, 0.000001},     {kUnitMicroVolt, kUnitMilliVolt, 0.001},
    {kUnitOhm, kUnitKiloOhm, 0.001},           {kUnitKiloOhm, kUnitOhm, 1000.0},
};

const ElectricalPair* FindElectricalPair(ULONG from, ULONG to)
{
    for (const ElectricalPair& pair : kElectricalPairs)
        if (pair.from == from && pair.to == to)
            return &pair;
    return nullptr;
}

bool IsTemperaturePair(ULONG from, ULONG to)
{
    return from != to && IsTemperatureUnit(static_cast<LONG>(from)) && IsTemperatureUnit(static_cast<LONG>(to));
}

bool IsFahrenheitScale(ULONG unit) { return unit == kUnitFahrenheit || unit == kUnitRankine; }

}  // namespace

HRESULT ConvertUnitValue(ULONG from, ULONG to, float* value)
{
    if (value == nullptr)
        return E_POINTER;
    const double x = *value;
    if (IsTemperaturePair(from, to))
        *value = static_cast<float>(FromCelsius(to, ToCelsius(from, x)));
    else if (const ElectricalPair* pair = FindElectricalPair(from, to))
        *value = static_cast<float>(x * pair->factor);
    else
        return E_FAIL;
    return S_OK;
}

HRESULT ConvertUnitDifference(ULONG from, ULONG to, float* value)
{
    if (value == nullptr)
        return E_POINTER;
    if (!IsTemperaturePair(from, to))
        return ConvertUnitValue(from, to, value);
    const double x = *value;
    if (IsFahrenheitScale(from) != IsFahrenheitScale(to))
        *value = static_cast<float>(IsFahrenheitScale(to) ? x * kFahrenheitScale : x / kFahrenheitScale);
    return S_OK;
}

}  // namespace k7140
