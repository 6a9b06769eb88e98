// The write record that carries a parameter, read from the parameter's address expression.
#pragma once

#include <string_view>

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

namespace k7140 {

// Splits the address at "(" and, in the first piece that holds a "w", takes the number in
// the next piece up to its ")" as the write record's id: "vr(303)w(304)" gives 304.
// E_POINTER for a null out; E_FAIL when the address names no write record (*id unchanged).
HRESULT GetWriteHelperId(std::u16string_view address, ULONG* id);

}  // namespace k7140
