// User messages: the texts the DTM shows its user (dialog questions, group titles, file
// names), from the module's string resources, translated when the translation file has them.
#pragma once

#include "platform/automation/bstr.h"
#include "platform/com/unknown.h"

namespace k7140 {

// The module's string resource id (at most 4096 characters, through the ANSI code page),
// replaced by "localization/UserMessages/Message[@resId="<id>"]" when object answers
// ITranslationSource and the translation has it. object may be null. E_POINTER for a null out.
HRESULT GetUserMessage(UINT id, BSTR* out, IUnknown* object);

}  // namespace k7140
