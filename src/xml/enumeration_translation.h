// The enumeration texts of one parameter in the DTM's current language.
#pragma once

#include "platform/com/unknown.h"

namespace k7140 {

// Replaces the texts of the enumeration entries of parameter id with their translations
// from the DTM's ITranslationSource, keeping every value, the order and the count.
HRESULT TranslateEnumerationTexts(IUnknown* dtm, ULONG id);

}  // namespace k7140
