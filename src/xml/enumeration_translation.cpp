// Placeholder until the translation file is read: the texts stay as they are.
#include "xml/enumeration_translation.h"

namespace k7140 {

HRESULT TranslateEnumerationTexts(IUnknown*, ULONG)
{
    return S_OK;
}

}  // namespace k7140
