// The module's string resources: the English texts of the user messages the DTM shows
// itself. The translation file may replace each (GetUserMessage).
#pragma once

#include "platform/com/wintypes.h"

namespace k7140 {

inline constexpr UINT kMessageUnsupportedDevice = 611;
inline constexpr UINT kMessageConnectingTitle = 612;

// Registers the module's table once per process; it goes again when the module unloads.
void EnsureModuleStringTable();

}  // namespace k7140
