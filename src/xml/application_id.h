// The FDT application ids of function calls, numbered 1 ("fdtAdjustSetValue") to 12
// ("fdtOnlineParameterize") in alphabetical order: one table for the function list and the
// views.
#pragma once

#include <string_view>

#include "platform/com/wintypes.h"

namespace k7140 {

// The name of a number; null for a number outside the table.
const char* ApplicationIdName(LONG applicationId);
// The number of a name by exact, case-sensitive comparison; 0 for a name not in the table.
LONG ApplicationIdNumber(std::u16string_view name);

}  // namespace k7140
