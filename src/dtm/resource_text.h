// A text that is either written out or the number of a string resource, as the DTM's tables
// name their texts.
#pragma once

#include "platform/automation/bstr.h"

namespace k7140 {

// A value above 0xFFFF is a narrow text (converted from the ANSI code page); a smaller one
// is the number of a string resource, loaded into 512 characters (E_FAIL when missing).
// E_INVALIDARG for a null argument.
HRESULT LoadTextOrStringResource(LPCSTR textOrId, BSTR* text);

}  // namespace k7140
