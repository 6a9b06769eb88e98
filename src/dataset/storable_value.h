// What a value field of the data set may hold: everything the stream and the documents can
// write back. A byte array that is null or not one-dimensional has no text form, so a record
// holding one would make every later save of the data set fail.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

// E_INVALIDARG for such a byte array (also behind a VT_BYREF), else S_OK.
HRESULT CheckStorableValue(const VARIANT& value);

}  // namespace k7140
