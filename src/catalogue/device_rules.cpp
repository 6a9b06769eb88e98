// The eight consistency rules and the five chains that run them. Each rule writes only a
// value outside its allowed set (a limit only when it differs from the one computed), so a
// consistent data set is left alone and the cascade of stores that a write starts ends.
#include <span>

#include "catalogue/device_rule_hooks.h"
#include "catalogue/relation_rules.h"
#include "dataset/unit_conversion.h"
#include "interfaces/IDataSetUpdate.h"
#include "interfaces/IParameterAccess.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

constexpr ULONG kUpperSensorLimit1 = 441;
constexpr ULONG kLowerSensorLimit1 = 443;
constexpr ULONG kLowerSensorLimit2 = 489;
constexpr ULONG kUpperSensorLimit2 = 491;
constexpr LONG kDefaultSensorType = 102;  // Pt100 (IEC)

// A write is a full store: converted, notified, marked changed, with the written
// parameter's own hook and relation. Its result is not looked at, but where memory ran out:
// the chain ends there, to be answered by the call that ran it, which takes its stores back.
void SetParameterInt(IParameterAccess* access, LONG value, ULONG id)
{
    const ScopedVariant key(id);
    const ScopedVariant number(value);
    ThrowOnMemoryFailure(access->SetParameterValue(key.Get(), number.Get()));
}

void SetParameterFloat(IParameterAccess* access, float value, ULONG id)
{
    const ScopedVariant key(id);
    ScopedVariant number;
    number.Set(value);
    ThrowOnMemoryFailure(access->SetParameterValue(key.Get(), number.Get()));
}

// Writes the limit only when it does not already hold the value.
void SetLimit(IParameterAccess* access, float value, ULONG id)
{
    const ScopedVariant key(id);
    ScopedVariant current;
    ScopedVariant real;
    HRESULT hr = access->GetParameterValue(key.Get(), current.Receive());
    ThrowOnMemoryFailure(hr);
    if (SUCCEEDED(hr)) {
        hr = VariantChangeType(real.Receive(), current.ptr(), 0, VT_R4);
        ThrowOnMemoryFailure(hr);
        if (SUCCEEDED(hr) && real.Get().fltVal == value)
            return;
    }
    SetParameterFloat(access, value, id);
}

bool IsOneOf(LONG value, LONG first, LONG second) { return value == first || value == second; }
bool InRange(LONG value, LONG low, LONG high) { return value >= low && value <= high; }
// Resistance thermometers as the consistency rules count them, the PtX of JIS (245) included.
bool IsResistanceType(LONG type) { return InRange(type, 100, 127) || InRange(type, 241, 245); }

// ----------------------------------------------------------------- sensor ranges

// The measuring range of a sensor type: in °C for temperature sensors, in mV or Ohm for the
// types without linearization (0 and 1).
struct SensorRange {
    LONG firstType;
    LONG lastType;
    float low;
    float high;
};
constexpr SensorRange kSensorRanges[] = {
    {0, 1, 0, 100},         {122, 125, -60, 250},  {126, 127, -50, 200},   {128, 128, 400, 1820},
    {132, 132, 400, 1820},  {129, 130, 0, 2315},   {133, 133, -100, 1200}, {134, 134, -180, 1372},
    {135, 135, -180, 1302}, {136, 137, -50, 1760}, {138, 138, -200, 400},  {139, 139, -100, 900},
    {140, 140, -200, 600},
};
// Every other type (the Pt types, the custom and X-factor types).
constexpr SensorRange kOtherSensorRange{0, 0, -200, 850};

const SensorRange& RangeOf(LONG type)
{
    for (const SensorRange& range : kSensorRanges)
        if (InRange(type, range.firstType, range.lastType))
            return range;
    return kOtherSensorRange;
}

// A range value, standing in °C, mV or Ohm, in the primary value unit: K, °F and °R as
// temperatures, V and µV from mV, kOhm from Ohm; any other unit keeps it as it is.
float RangeInUnit(LONG unit, float x)
{
    const ULONG to = static_cast<ULONG>(unit);
    const ULONG from = IsTemperatureUnit(unit)                       ? kUnitCelsius
                       : (to == kUnitVolt || to == kUnitMicroVolt)   ? kUnitMilliVolt
                       : to == kUnitKiloOhm                          ? kUnitOhm
                                                                     : to;
    ConvertUnitValue(from, to, &x);  // a unit into itself keeps the value
    return x;
}

void SetSensorRange(IParameterAccess* access, ULONG typeId, ULONG lowId, ULONG highId)
{
    const LONG unit = GetParameterInt(access, kPrimaryValueUnit);
    const SensorRange& range = RangeOf(GetParameterInt(access, typeId));
    SetLimit(access, RangeInUnit(unit, range.low), lowId);
    SetLimit(access, RangeInUnit(unit, range.high), highId);
}

// ----------------------------------------------------------------- the eight rules

// R1, sensor 2 use: with mA, sensor 2 is not used.
void SensorTwoUse(IParameterAccess* access)
{
    if (GetParameterInt(access, kPrimaryValueUnit) == static_cast<LONG>(kUnitMilliAmpere) &&
        GetParameterInt(access, kSensorMeasType) != kSensor2NotUsed)
        SetParameterInt(access, kSensor2NotUsed, kSensorMeasType);
}

// R2, sensor 1 type: a linearization only without a temperature unit, a sensor with one.
void SensorOneType(IParameterAccess* access)
{
    const LONG type = GetParameterInt(access, kLinType1);
    if (!IsTemperatureUnit(GetParameterInt(access, kPrimaryValueUnit))) {
        if (!IsOneOf(type, 0, 1))
            SetParameterInt(access, 0, kLinType1);
    } else if (type <= 1) {
        SetParameterInt(access, kDefaultSensorType, kLinType1);
    }
}

// R3, sensor 1 connection.
void SensorOneConnection(IParameterAccess* access)
{
    const bool percent = GetParameterInt(access, kPrimaryValueUnit) == static_cast<LONG>(kUnitPercent);
    const LONG connection = GetParameterInt(access, kSensorConnection1);
    if (GetParameterInt(access, kSensorMeasType) != kSensor2NotUsed) {
        if (percent && connection != 1)
            SetParameterInt(access, 1, kSensorConnection1);
        else if (!percent && !IsOneOf(connection, 0, 1))
            SetParameterInt(access, 0, kSensorConnection1);
    } else if (percent && !IsOneOf(connection, 1, 2)) {
        SetParameterInt(access, 1, kSensorConnection1);
    }
}

// R4, sensor 1 range: low, then high.
void SensorOneRange(IParameterAccess* access)
{
    SetSensorRange(access, kLinType1, kLowerSensorLimit1, kUpperSensorLimit1);
}

// R5, sensor 2 type.
void SensorTwoType(IParameterAccess* access)
{
    const LONG type1 = GetParameterInt(access, kLinType1);
    const LONG type2 = GetParameterInt(access, kLinType2);
    if (IsOneOf(type1, 0, 1)) {
        if (!IsOneOf(type2, 0, 1))
            SetParameterInt(access, 0, kLinType2);
    } else if (IsThermocouple(type1)) {
        if (!InRange(type2, 100, 245))
            SetParameterInt(access, kDefaultSensorType, kLinType2);
    } else if (!IsResistanceType(type2)) {
        SetParameterInt(access, kDefaultSensorType, kLinType2);
    }
}

// R6, sensor 2 connection.
void SensorTwoConnection(IParameterAccess* access)
{
    const LONG connection = GetParameterInt(access, kSensorConnection2);
    if (IsThermocouple(GetParameterInt(access, kLinType1))) {
        if (!IsOneOf(connection, 0, 1))
            SetParameterInt(access, 0, kSensorConnection2);
        return;
    }
    const LONG unit = GetParameterInt(access, kPrimaryValueUnit);
    const bool twoWires = IsResistanceType(GetParameterInt(access, kLinType2)) ||
                          IsOneOf(unit, static_cast<LONG>(kUnitOhm), static_cast<LONG>(kUnitKiloOhm));
    const LONG wanted = twoWires ? 0 : 1;
    if (connection != wanted)
        SetParameterInt(access, wanted, kSensorConnection2);
}

// R7, sensor 2 range: low, then high.
void SensorTwoRange(IParameterAccess* access)
{
    SetSensorRange(access, kLinType2, kLowerSensorLimit2, kUpperSensorLimit2);
}

// R8, reference junction.
void ReferenceJunction(IParameterAccess* access)
{
    LONG highest = 2;
    if (GetParameterInt(access, kSensorMeasType) == kSensor2NotUsed)
        highest = 4;
    else if (IsThermocouple(GetParameterInt(access, kLinType2)))
        highest = 3;
    if (!InRange(GetParameterInt(access, kRjType), 0, highest))
        SetParameterInt(access, 0, kRjType);
}

// ----------------------------------------------------------------- the chains

using Rule = void (*)(IParameterAccess*);
constexpr Rule kPrimaryValueUnitChain[] = {SensorTwoUse,   SensorOneType,       SensorOneConnection,
                                           SensorOneRange, SensorTwoType,       SensorTwoConnection,
                                           SensorTwoRange, ReferenceJunction};
constexpr Rule kSensorMeasTypeChain[] = {SensorOneType,       SensorOneConnection, SensorOneRange,
                                         SensorTwoType,       SensorTwoConnection, SensorTwoRange,
                                         ReferenceJunction};
// The sensor 2 range comes before its connection here.
constexpr Rule kLinType1Chain[] = {SensorOneConnection, SensorOneRange,      SensorTwoType,
                                   SensorTwoRange,      SensorTwoConnection, ReferenceJunction};
constexpr Rule kSensorConnection1Chain[] = {SensorTwoType, SensorTwoConnection, SensorTwoRange, ReferenceJunction};
constexpr Rule kLinType2Chain[] = {SensorTwoConnection, SensorTwoRange, ReferenceJunction};

bool DependentUpdatesHeld(IParameterAccess2* access)
{
    ComPtr<IDataSetUpdate> update;
    if (FAILED(access->QueryInterface(IID_IDataSetUpdate, reinterpret_cast<void**>(update.GetAddressOf()))))
        return false;
    VARIANT_BOOL held = VARIANT_FALSE;
    return SUCCEEDED(update->GetDependentUpdatesHeld(&held)) && held != VARIANT_FALSE;
}

HRESULT RunChain(IParameterAccess2* access, std::span<const Rule> rules)
{
    if (access == nullptr || DependentUpdatesHeld(access))
        return S_OK;
    for (Rule rule : rules)
        rule(access);
    return S_OK;
}

}  // namespace

HRESULT OnPrimaryValueUnitChanged(IParameterAccess2* access, ULONG) { return RunChain(access, kPrimaryValueUnitChain); }
HRESULT OnSensorMeasTypeChanged(IParameterAccess2* access, ULONG) { return RunChain(access, kSensorMeasTypeChain); }
HRESULT OnLinType1Changed(IParameterAccess2* access, ULONG) { return RunChain(access, kLinType1Chain); }
HRESULT OnSensorConnection1Changed(IParameterAccess2* access, ULONG) { return RunChain(access, kSensorConnection1Chain); }
HRESULT OnLinType2Changed(IParameterAccess2* access, ULONG) { return RunChain(access, kLinType2Chain); }

HRESULT RunDeviceRuleChains(IParameterAccess2* access)
{
    constexpr ULONG kNoParameter = 0xFFFFFFFF;
    OnPrimaryValueUnitChanged(access, kNoParameter);
    OnSensorMeasTypeChanged(access, kNoParameter);
    OnLinType1Changed(access, kNoParameter);
    OnSensorConnection1Changed(access, kNoParameter);
    OnLinType2Changed(access, kNoParameter);
    return S_OK;
}

}  // namespace k7140
