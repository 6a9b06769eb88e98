// Device rules that do nothing yet: the records carry their hooks from the start, and
// the rules' own file replaces this one.
#include "dataset/device_rule_hooks.h"

namespace k7140 {

HRESULT OnPrimaryValueUnitChanged(IParameterAccess2*, ULONG) { return S_OK; }
HRESULT OnSensorMeasTypeChanged(IParameterAccess2*, ULONG) { return S_OK; }
HRESULT OnLinType1Changed(IParameterAccess2*, ULONG) { return S_OK; }
HRESULT OnSensorConnection1Changed(IParameterAccess2*, ULONG) { return S_OK; }
HRESULT OnLinType2Changed(IParameterAccess2*, ULONG) { return S_OK; }

}  // namespace k7140
