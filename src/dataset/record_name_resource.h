// The text of a string resource that replaces a record's name at construction.
#pragma once

#include <string>

#include "platform/com/wintypes.h"

namespace k7140 {

// The module's string resource `id`, read as ANSI text of at most 255 characters and
// converted with the ANSI code page; empty when there is no such resource.
std::u16string LoadRecordNameResource(LONG id);

}  // namespace k7140
