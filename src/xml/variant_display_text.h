// The DTM's general text form of a value, as it shows a value in a document or a message.
#pragma once

#include <cstddef>

#include "platform/automation/variant.h"

namespace k7140 {

// The text of value by its type (numbers printf-style, "True"/"False", texts as they are,
// byte arrays as upper-case hexadecimal pairs, "..." for any other type), in the ANSI code
// page, copied with its terminating 0 into buffer when it is shorter than size characters;
// otherwise buffer receives the empty text. A size of 0 means 260. A null value is empty.
void VariantToDisplayText(const VARIANT* value, char* buffer, std::size_t size);

inline constexpr std::size_t kDisplayTextDefaultSize = 260;

}  // namespace k7140
