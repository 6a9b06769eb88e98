// The device rules that run as after-store hooks of five transducer-block parameters:
// a changed unit, measurement type, linearization or sensor connection adjusts the
// parameters that depend on it.
#pragma once

#include "dataset/parameter_record.h"

namespace k7140 {

HRESULT OnPrimaryValueUnitChanged(IParameterAccess2* access, ULONG id);   // 420
HRESULT OnSensorMeasTypeChanged(IParameterAccess2* access, ULONG id);     // 429
HRESULT OnLinType1Changed(IParameterAccess2* access, ULONG id);           // 432
HRESULT OnSensorConnection1Changed(IParameterAccess2* access, ULONG id);  // 477
HRESULT OnLinType2Changed(IParameterAccess2* access, ULONG id);           // 493

}  // namespace k7140
