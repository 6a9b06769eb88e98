// The trend charts' initialisation data as the trend pages' dialogs hold it: a 32-bit 0, the
// byte length of a settings text, the text in UTF-16 with its final NUL, then six 32-bit
// values. The text is a list of "key: value" entries, each followed by "|".
#pragma once

#include <span>

#include "platform/com/wintypes.h"

namespace k7140 {

// The chart of both outputs ("Val_yt_1") and the chart of output 2 alone ("Val_yt_2").
enum class TrendChart { BothOutputs, SecondOutput };

// Made once per process; lives until the module unloads.
std::span<const BYTE> TrendChartData(TrendChart chart);

}  // namespace k7140
