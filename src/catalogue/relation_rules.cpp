#include "catalogue/relation_rules.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/enumeration_lists.h"
#include "dataset/data_set.h"
#include "dataset/unit_conversion.h"
#include "platform/automation/scoped_variant.h"
#include "xml/enum_list.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

// ----------------------------------------------------------------- words of the rules

// Resistance thermometers as the availability rules count them (the X-factor PtX of JIS,
// 245, is not among them).
bool InRtdRange(LONG type) { return (type >= 100 && type <= 127) || (type >= 241 && type <= 244); }
bool IsOhmUnit(LONG unit) { return unit == static_cast<LONG>(kUnitOhm) || unit == static_cast<LONG>(kUnitKiloOhm); }
bool IsPercentOrOhmUnit(LONG unit) { return unit == static_cast<LONG>(kUnitPercent) || IsOhmUnit(unit); }
bool TableInUse(IParameterAccess* access)
{
    return GetParameterInt(access, kLinType1) == 1 || GetParameterInt(access, kLinType2) == 1;
}

// ----------------------------------------------------------------- availability

enum class Availability : std::uint8_t {
    kNone,
    kCustomTcPart,       // (432 = 240 or 493 = 240) and 592 > part - 1
    kCustomRtdPart,      // (432 = 241 or 493 = 241) and 607 > part - 1
    kRjType,             // 432 is TC
    kExternalRjValue,    // 471 = 2
    kSensorConnection1,  // 432 in RTD range, or 420 is %, Ohm or kOhm
    kCompWire1,
    kCompWire2,
    kSensorConnection2,
    kRjCompWire,    // 471 = 3
    kWireCheckRj,   // 471 = 3 or 4
    kRtdxFactor1,   // 432 in 242..245
    kRtdxFactor2,   // 493 in 242..245 and sensor 2 used
    kSensor2,       // sensor 2 used
    kTable,         // the table in use
    kTablePoint,    // the table in use and 623 > point - 1
};

struct AvailabilityRule {
    Availability rule = Availability::kNone;
    std::uint8_t part = 0;  // polynomial part or table point, from 1
};

// Each custom polynomial part: its coefficients, its RJ coefficients (part 1 of the TC) and
// its group titles.
constexpr ULONG kCustomTcPart1[] = {200, 215, 220, 228, 234, 240, 225, 233, 239, 245, 1095, 1100};
constexpr ULONG kCustomTcPart2[] = {203, 216, 221, 229, 235, 241, 1096};
constexpr ULONG kCustomTcPart3[] = {206, 217, 222, 230, 236, 242, 1097};
constexpr ULONG kCustomTcPart4[] = {209, 218, 223, 231, 237, 243, 1098};
constexpr ULONG kCustomTcPart5[] = {212, 219, 224, 232, 238, 244, 1099};
constexpr std::span<const ULONG> kCustomTcParts[] = {kCustomTcPart1, kCustomTcPart2, kCustomTcPart3, kCustomTcPart4,
                                                     kCustomTcPart5};
constexpr ULONG kCustomRtdPart1[] = {246, 261, 266, 271, 276, 281, 1090};
constexpr ULONG kCustomRtdPart2[] = {249, 262, 267, 272, 277, 282, 1091};
constexpr ULONG kCustomRtdPart3[] = {252, 263, 268, 273, 278, 283, 1092};
constexpr ULONG kCustomRtdPart4[] = {255, 264, 269, 274, 279, 284, 1093};
constexpr ULONG kCustomRtdPart5[] = {258, 265, 270, 275, 280, 285, 1094};
constexpr std::span<const ULONG> kCustomRtdParts[] = {kCustomRtdPart1, kCustomRtdPart2, kCustomRtdPart3,
                                                      kCustomRtdPart4, kCustomRtdPart5};
// The parameters of sensor 2 (calibration date, values, status, bias, limits, type,
// calibration) and their group titles.
constexpr ULONG kSensor2Parameters[] = {294, 297, 298, 299, 300, 301, 426, 428, 438, 449, 454, 463, 466,
                                        489, 491, 493, 528, 529, 530, 531, 532, 535, 538, 1080, 1081};
constexpr ULONG kTableParameters[] = {619, 621, 623, 1101};

struct SingleAvailability {
    ULONG id;
    Availability rule;
};
constexpr SingleAvailability kSingleAvailability[] = {
    {471, Availability::kRjType},          {474, Availability::kExternalRjValue},
    {477, Availability::kSensorConnection1}, {480, Availability::kCompWire1},
    {483, Availability::kCompWire2},       {486, Availability::kSensorConnection2},
    {496, Availability::kRjCompWire},      {501, Availability::kWireCheckRj},
    {547, Availability::kRtdxFactor1},     {550, Availability::kRtdxFactor2},
};

// The table points: X_k = 626 + 4(k-1), Y_k = 629 + 4(k-1), k = 1..50.
constexpr ULONG kTablePointCount = 50;
constexpr ULONG kFirstTableX = 626;
constexpr ULONG kFirstTableY = 629;
constexpr ULONG kTablePointStride = 4;

using AvailabilityTable = std::array<AvailabilityRule, DataSet::kMaxCatalogueId + 1>;

// The rule of every id, built once from the lists above.
const AvailabilityTable& AvailabilityRules()
{
    static const AvailabilityTable table = [] {
        AvailabilityTable rules{};
        auto put = [&rules](ULONG id, Availability rule, unsigned part) {
            rules[id] = {rule, static_cast<std::uint8_t>(part)};
        };
        for (unsigned k = 1; k <= 5; ++k) {
            for (ULONG id : kCustomTcParts[k - 1])
                put(id, Availability::kCustomTcPart, k);
            for (ULONG id : kCustomRtdParts[k - 1])
                put(id, Availability::kCustomRtdPart, k);
        }
        for (const SingleAvailability& single : kSingleAvailability)
            put(single.id, single.rule, 0);
        for (ULONG id : kSensor2Parameters)
            put(id, Availability::kSensor2, 0);
        for (ULONG id : kTableParameters)
            put(id, Availability::kTable, 0);
        for (ULONG k = 1; k <= kTablePointCount; ++k) {
            put(kFirstTableX + kTablePointStride * (k - 1), Availability::kTablePoint, k);
            put(kFirstTableY + kTablePointStride * (k - 1), Availability::kTablePoint, k);
        }
        return rules;
    }();
    return table;
}

bool Evaluate(IParameterAccess* access, AvailabilityRule entry)
{
    auto value = [access](ULONG id) { return GetParameterInt(access, id); };
    const LONG part = entry.part;
    switch (entry.rule) {
    case Availability::kCustomTcPart:
        return (value(kLinType1) == 240 || value(kLinType2) == 240) && value(kCustomTcPolyCount) > part - 1;
    case Availability::kCustomRtdPart:
        return (value(kLinType1) == 241 || value(kLinType2) == 241) && value(kCustomRtdPolyCount) > part - 1;
    case Availability::kRjType: return IsThermocouple(value(kLinType1));
    case Availability::kExternalRjValue: return value(kRjType) == 2;
    case Availability::kSensorConnection1:
        return InRtdRange(value(kLinType1)) || IsPercentOrOhmUnit(value(kPrimaryValueUnit));
    case Availability::kCompWire1: {
        const LONG type = value(kLinType1);
        if (IsThermocouple(type))
            return false;
        const LONG connection = value(kSensorConnection1);
        const LONG unit = value(kPrimaryValueUnit);
        return (connection == 0 && (IsOhmUnit(unit) || InRtdRange(type))) ||
               (connection == 1 && unit == static_cast<LONG>(kUnitPercent));
    }
    case Availability::kCompWire2: {
        if (value(kSensorMeasType) == kSensor2NotUsed)
            return false;
        const LONG type = value(kLinType2);
        if (IsThermocouple(type))
            return false;
        const LONG connection = value(kSensorConnection2);
        const LONG unit = value(kPrimaryValueUnit);
        return (connection == 0 && (IsOhmUnit(unit) || InRtdRange(type))) ||
               (connection == 1 && unit == static_cast<LONG>(kUnitPercent));
    }
    case Availability::kSensorConnection2:
        return value(kSensorMeasType) != kSensor2NotUsed &&
               (InRtdRange(value(kLinType2)) || IsPercentOrOhmUnit(value(kPrimaryValueUnit)));
    case Availability::kRjCompWire: return value(kRjType) == 3;
    case Availability::kWireCheckRj: {
        const LONG rj = value(kRjType);
        return rj == 3 || rj == 4;
    }
    case Availability::kRtdxFactor1: {
        const LONG type = value(kLinType1);
        return type >= 242 && type <= 245;
    }
    case Availability::kRtdxFactor2: {
        const LONG type = value(kLinType2);
        return type >= 242 && type <= 245 && value(kSensorMeasType) != kSensor2NotUsed;
    }
    case Availability::kSensor2: return value(kSensorMeasType) != kSensor2NotUsed;
    case Availability::kTable: return TableInUse(access);
    case Availability::kTablePoint: return TableInUse(access) && value(kTableActualNumber) > part - 1;
    case Availability::kNone: break;
    }
    return true;
}

// ----------------------------------------------------------------- writability

struct WritabilityRule {
    std::span<const ULONG> targets;
    ULONG decider;
    LONG allowed;
    LONG alsoAllowed;  // -1: none
};

// Target modes: 8 AUTO, 16 MAN, 128 O/S.
constexpr LONG kModeManual = 16;
constexpr LONG kModeOutOfService = 128;

constexpr ULONG kCalibration1Points[] = {507, 510, 513, 516};
constexpr ULONG kCalibration2Points[] = {528, 529, 530, 531};
constexpr ULONG kFunc1Output[] = {868, 870};
constexpr ULONG kFunc1Scales[] = {871, 873, 874, 876, 877, 878};
constexpr ULONG kFunc1Channel[] = {882};
constexpr ULONG kFunc2Output[] = {986, 988};
constexpr ULONG kFunc2Scales[] = {989, 991, 992, 994, 995, 996};
constexpr ULONG kFunc2Channel[] = {1000};

// The calibration points are writable with the factory trim standard (103); the outputs
// in MAN, the scales in O/S or MAN, the channel in O/S.
constexpr WritabilityRule kWritabilityRules[] = {
    {kCalibration1Points, 519, 103, -1},
    {kCalibration2Points, 532, 103, -1},
    {kFunc1Output, 850, kModeManual, -1},
    {kFunc1Scales, 850, kModeOutOfService, kModeManual},
    {kFunc1Channel, 850, kModeOutOfService, -1},
    {kFunc2Output, 968, kModeManual, -1},
    {kFunc2Scales, 968, kModeOutOfService, kModeManual},
    {kFunc2Channel, 968, kModeOutOfService, -1},
};

constexpr LONG kWritable = 3;
constexpr LONG kReadOnly = 1;

// ----------------------------------------------------------------- enumeration lists

// The catalogue's lists where the rules offer them whole or in part: the linearization
// types are "no linearization" and "table" followed by the 32 sensor types, and the analog
// input blocks' own channel list is the one without sensor 2.
using EntryList = std::span<const std::string_view>;
const EntryList kLinearizationOnlyList = EntryList(kLinearizationTypeList).first(2);
const EntryList kFullSensorList = EntryList(kLinearizationTypeList).subspan(2);
const EntryList kMeasurementTypes(kSensorMeasTypeList);
const EntryList kConnections(kSensorConnectionList);
// "refrence" as the device's texts write it: translation files may key on it.
const EntryList kReferenceJunctions(kReferenceJunctionTypeList);
const EntryList kChannelsWithoutSensor2(kAnalogInputChannelList);

constexpr std::string_view kSensor1OnlyMeasurement[] = {"220;Sensor 1, Sensor 2 not available"};
// The channels with sensor 2's value, offered while sensor 2 is used.
constexpr std::string_view kChannels[] = {"281;Primary Value", "283;Sensor 1 Value", "284;Sensor 2 Value",
                                          "342;Internal Temperature"};

// A list as the rules offer it: entries of a table, for sensor 2 behind a resistance
// thermometer without the thermocouples (128..140) and the custom TC (240).
struct OfferedList {
    OfferedList(EntryList list = {}, bool thermocouplesLeftOut = false)
        : entries(list), withoutThermocouples(thermocouplesLeftOut)
    {
    }
    EntryList entries;
    bool withoutThermocouples;
};

OfferedList ListFor(IParameterAccess* access, ULONG target)
{
    auto value = [access](ULONG id) { return GetParameterInt(access, id); };
    const EntryList connections = kConnections;
    switch (target) {
    case kSensorMeasType:
        return value(kPrimaryValueUnit) == static_cast<LONG>(kUnitMilliAmpere) ? EntryList(kSensor1OnlyMeasurement)
                                                                                : kMeasurementTypes;
    case kLinType1:
        return IsTemperatureUnit(value(kPrimaryValueUnit)) ? kFullSensorList : kLinearizationOnlyList;
    case kRjType: {
        const EntryList junctions = kReferenceJunctions;
        if (value(kSensorMeasType) == kSensor2NotUsed)
            return junctions;
        return IsThermocouple(value(kLinType2)) ? junctions.first(4) : junctions.first(3);
    }
    case kSensorConnection1: {
        const bool percent = value(kPrimaryValueUnit) == static_cast<LONG>(kUnitPercent);
        const bool sensor1Only = value(kSensorMeasType) == kSensor2NotUsed;
        if (percent)
            return sensor1Only ? connections.subspan(1) : connections.subspan(1, 1);
        return sensor1Only ? connections : connections.first(2);
    }
    case kSensorConnection2: {
        if (IsThermocouple(value(kLinType1)))
            return connections.first(2);
        const LONG unit = value(kPrimaryValueUnit);
        if (IsOhmUnit(unit) || IsTemperatureUnit(unit))
            return connections.first(1);
        return connections.subspan(1, 1);
    }
    case kLinType2: {
        const LONG type1 = value(kLinType1);
        if (type1 == 0 || type1 == 1)
            return kLinearizationOnlyList;
        return {kFullSensorList, !IsThermocouple(type1)};
    }
    case 882:
    case 1000:
        return value(kSensorMeasType) == kSensor2NotUsed ? kChannelsWithoutSensor2 : EntryList(kChannels);
    default: return {};
    }
}

// Sensor types: 102 Pt100 (IEC) where a sensor type is wanted, 0 no linearization.
constexpr BYTE kDefaultSensorType = 102;
constexpr BYTE kNoLinearization = 0;

}  // namespace

LONG GetParameterInt(IParameterAccess* access, ULONG id)
{
    if (access == nullptr)
        return -1;
    // A value that could not be read for want of memory is no value of -1: the rule or
    // relation that asked ends there, to be answered as the call's memory failure.
    const ScopedVariant key(id);
    ScopedVariant value;
    HRESULT hr = access->GetParameterValue(key.Get(), value.Receive());
    ThrowOnMemoryFailure(hr);
    if (FAILED(hr))
        return -1;
    if (value.type() == VT_I4)
        return value.Get().lVal;
    ScopedVariant number;
    hr = VariantChangeType(number.Receive(), value.ptr(), 0, VT_I4);
    ThrowOnMemoryFailure(hr);
    if (FAILED(hr))
        return -1;
    return number.Get().lVal;
}

bool IsParameterAvailable(IParameterAccess* access, ULONG target, bool* applies)
{
    const AvailabilityTable& rules = AvailabilityRules();
    const AvailabilityRule entry = target < rules.size() ? rules[target] : AvailabilityRule{};
    *applies = entry.rule != Availability::kNone;
    return !*applies || Evaluate(access, entry);
}

LONG IsParameterWritable(IParameterAccess* access, ULONG target, bool* applies)
{
    *applies = false;
    for (const WritabilityRule& rule : kWritabilityRules) {
        for (ULONG id : rule.targets) {
            if (id != target)
                continue;
            *applies = true;
            const LONG mode = GetParameterInt(access, rule.decider);
            return mode == rule.allowed || mode == rule.alsoAllowed ? kWritable : kReadOnly;
        }
    }
    return kReadOnly;
}

HRESULT BuildEnumerationList(IParameterAccess* access, ULONG target, VARIANT* list)
{
    if (list == nullptr)
        return E_POINTER;
    const OfferedList offered = ListFor(access, target);
    if (!offered.withoutThermocouples) {
        EnumerationListFromTexts(offered.entries, list);
        return S_OK;
    }
    std::vector<std::string_view> kept;
    for (std::string_view entry : offered.entries) {
        LONG type = 0;
        std::from_chars(entry.data(), entry.data() + entry.size(), type);
        if (!IsThermocouple(type))
            kept.push_back(entry);
    }
    EnumerationListFromTexts(kept, list);
    return S_OK;
}

HRESULT GetRuleDefault(IParameterAccess* access, ULONG target, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    BYTE sensorType = 0;
    if (target == kLinType1) {
        sensorType = IsTemperatureUnit(GetParameterInt(access, kPrimaryValueUnit)) ? kDefaultSensorType : kNoLinearization;
    } else if (target == kLinType2) {
        const LONG type1 = GetParameterInt(access, kLinType1);
        sensorType = type1 != 0 && type1 != 1 ? kDefaultSensorType : kNoLinearization;
    } else {
        return E_INVALIDARG;
    }
    VariantClear(value);
    value->vt = VT_UI1;
    value->bVal = sensorType;
    return S_OK;
}

}  // namespace k7140
