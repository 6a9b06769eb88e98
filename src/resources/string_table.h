// The module's string resources, registered under the module's own handle the first time
// something asks for them and taken away when the module unloads. They hold the pages'
// titles and their help-file and doc strings (from the page catalogue), and the English texts
// of the user messages the DTM shows itself, which the translation file may replace
// (GetUserMessage).
#pragma once

#include <span>

#include "platform/automation/string_resources.h"

namespace k7140 {

inline constexpr UINT kMessageUnsupportedDevice = 611;
inline constexpr UINT kMessageConnectingTitle = 612;
inline constexpr UINT kMessageDeviceNotIdentified = 613;

// The module's handle, with its string table registered; what the pages and views pass to
// LoadString and to their property-page base.
HINSTANCE ModuleResources();

// Every string of the table, ordered by id.
std::span<const StringTableEntry> ModuleStringTable();

}  // namespace k7140
