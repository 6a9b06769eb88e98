// Maps a block row's device rule to its hook function.
#include "catalogue/catalogue_rows.h"
#include "catalogue/device_rule_hooks.h"

namespace k7140 {

ParameterHook AfterStoreHook(AfterStoreRule rule)
{
    switch (rule) {
    case AfterStoreRule::kPrimaryValueUnit: return &OnPrimaryValueUnitChanged;
    case AfterStoreRule::kSensorMeasType: return &OnSensorMeasTypeChanged;
    case AfterStoreRule::kLinType1: return &OnLinType1Changed;
    case AfterStoreRule::kSensorConnection1: return &OnSensorConnection1Changed;
    case AfterStoreRule::kLinType2: return &OnLinType2Changed;
    case AfterStoreRule::kNone: break;
    }
    return nullptr;
}

}  // namespace k7140
