// The transmitter's relation rules: for one target parameter, whether it is available,
// whether the user may write it, which entries its enumeration list offers and which
// default it gets, decided from the current values of a few deciding parameters of the
// transducer blocks and the analog input blocks. The relation actions apply them.
#pragma once

#include "dataset/relation_actions.h"

namespace k7140 {

// Deciding parameters.
inline constexpr ULONG kPrimaryValueUnit = 420;
inline constexpr ULONG kSensorMeasType = 429;
inline constexpr ULONG kLinType1 = 432;
inline constexpr ULONG kRjType = 471;
inline constexpr ULONG kSensorConnection1 = 477;
inline constexpr ULONG kSensorConnection2 = 486;
inline constexpr ULONG kLinType2 = 493;
inline constexpr ULONG kCustomTcPolyCount = 592;
inline constexpr ULONG kCustomRtdPolyCount = 607;
inline constexpr ULONG kTableActualNumber = 623;

// 429 = 220: sensor 2 is not used.
inline constexpr LONG kSensor2NotUsed = 220;

// Sensor types (432, 493): thermocouples are 128..140 and the custom TC 240.
inline constexpr bool IsThermocouple(LONG type) { return (type >= 128 && type <= 140) || type == 240; }

// A value of a deciding parameter as VT_I4: -1 when it cannot be read or converted, 0 for
// a parameter without a value.
LONG GetParameterInt(IParameterAccess* access, ULONG id);

// Whether the target is available; *applies is false (and the answer true) for a target
// without an availability rule.
bool IsParameterAvailable(IParameterAccess* access, ULONG target, bool* applies);

// 3 when the user may write the target, 1 when not; *applies false for a target without a
// writability rule.
LONG IsParameterWritable(IParameterAccess* access, ULONG target, bool* applies);

// The target's enumeration list as the rules give it now (VT_ARRAY|VT_BSTR of "value;text"),
// VT_EMPTY for a target without a list rule. S_OK; *list is cleared first.
HRESULT BuildEnumerationList(IParameterAccess* access, ULONG target, VARIANT* list);

// The target's default (VT_UI1); E_INVALIDARG for a target without a default rule.
HRESULT GetRuleDefault(IParameterAccess* access, ULONG target, VARIANT* value);

// The four as the rule set the relation actions apply.
inline constexpr RelationRules kTransmitterRelationRules{&IsParameterAvailable, &IsParameterWritable,
                                                         &BuildEnumerationList, &GetRuleDefault};

}  // namespace k7140
