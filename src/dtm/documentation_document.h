// The documentation document (FDT DTMDocumentationSchema) of a printable function: the
// parameters the function's view shows, or else every parameter saved with the data set,
// each with its value as text, and the date and the device's picture.
#pragma once

#include <string>

#include "platform/com/wintypes.h"

namespace k7140 {

// The document's date: "%04d-%02d-%02d" of the year, month and day.
std::u16string DocumentationDate(const SYSTEMTIME& time);

}  // namespace k7140
