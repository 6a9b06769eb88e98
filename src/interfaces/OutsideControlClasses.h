// The class ids of the outside parameter controls that the dialogs of the pages and views
// host (all answer IParameterControl).
#pragma once

#include "platform/com/guid.h"

inline constexpr CLSID CLSID_InformationGrid = MakeGuid("{5231CC7E-9011-43D0-9A7D-530B3564A164}");
inline constexpr CLSID CLSID_TableViewGrid = MakeGuid("{610E1CFE-E203-11D7-90D6-00105AD83182}");
inline constexpr CLSID CLSID_TrendChart = MakeGuid("{710FA9D4-58A3-11D8-9142-00105AD83182}");
inline constexpr CLSID CLSID_BarDisplay = MakeGuid("{85F11F12-41E8-11D8-912A-00105AD83182}");
inline constexpr CLSID CLSID_BitList = MakeGuid("{3761A95A-14C4-4295-AF93-5F64C80A30B0}");
