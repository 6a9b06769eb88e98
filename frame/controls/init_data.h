// The initialisation data the outside controls load from their dialogs (IPersistStreamInit).
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/window_types.h"

namespace frame_controls {

// The header of the grids, the bar and the bit list: a 32-bit 0, the version 0x0710 and the
// control's width and height in HIMETRIC (16 bytes), then the properties, each a 16-bit
// VARTYPE (only VT_I4) and its 32-bit value. E_FAIL for data that is too short, of another
// version, or whose properties run past its end.
struct ExtentData {
    SIZE extent{};
    std::vector<LONG> properties;
};
HRESULT ReadExtentData(std::span<const BYTE> data, ExtentData* out);

// The trend chart's data: a 32-bit 0, the byte length of a UTF-16 text (even, within the
// data, ending with a NUL), the text, then six 32-bit values. The text is a list of
// "key: value" entries each followed by "|". E_FAIL for anything else.
struct TrendData {
    std::map<std::u16string, std::u16string> settings;
    std::vector<LONG> values;  // the six values after the text
};
HRESULT ReadTrendData(std::span<const BYTE> data, TrendData* out);

}  // namespace frame_controls
