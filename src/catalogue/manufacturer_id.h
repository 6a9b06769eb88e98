// The PROFIBUS manufacturer identifier of Norvel, the maker of the K71.40.
//
// Parameter phys_DEVICE_MAN_ID carries it as its default and value, the manufacturer list
// names it "Norvel", the device identification expects it from the device and the
// simulated transmitter answers with it.
#pragma once

#include "platform/com/wintypes.h"

namespace k7140 {

inline constexpr USHORT kNorvelManufacturerId = 42;  // 0x002A

}  // namespace k7140
