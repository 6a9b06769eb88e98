// The device rules that run as after-store hooks of five transducer-block parameters:
// a changed unit, measurement type, linearization or sensor connection forces the
// selections that depend on it back into their allowed range and sets the sensor limits.
// While the DTM holds dependent updates (a document being stored, an upload) they wait.
#pragma once

#include "dataset/parameter_record.h"

namespace k7140 {

HRESULT OnPrimaryValueUnitChanged(IParameterAccess2* access, ULONG id);   // 420
HRESULT OnSensorMeasTypeChanged(IParameterAccess2* access, ULONG id);     // 429
HRESULT OnLinType1Changed(IParameterAccess2* access, ULONG id);           // 432
HRESULT OnSensorConnection1Changed(IParameterAccess2* access, ULONG id);  // 477
HRESULT OnLinType2Changed(IParameterAccess2* access, ULONG id);           // 493

// The five chains once, in the order in which Config runs them, each with the id -1.
HRESULT RunDeviceRuleChains(IParameterAccess2* access);

}  // namespace k7140
