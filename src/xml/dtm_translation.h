// The DTM's own texts in the current language of its translation file: the names and
// descriptions of its parameters and their enumeration texts, written through the DTM's
// IParameterAttributes.
#pragma once

#include <string>

#include "platform/com/unknown.h"
#include "xml/translation_document.h"

namespace k7140 {

// Translates every parameter named under "localization/DTM/ParameterList/Parameter", then
// every enumeration under "localization/DTM/EnumerationList/Enumeration". Without a selected
// language nothing changes. The passes' other failures are not answered; where memory runs
// out the translation fails, and puts back the texts it had written.
HRESULT TranslateDtmTexts(const TranslationDocument& translation, IUnknown* dtm);

// The names and descriptions of the parameters the Parameter nodes name by "@parId"; a node
// without a usable id, or naming no parameter, is skipped. S_FALSE without IParameterAttributes.
HRESULT TranslateParameterTexts(const TranslationDocument& translation, IXMLDOMNodeList* parameters,
                                IUnknown* dtm);
// The enumeration texts of the parameters the Enumeration nodes name by "@id". A node
// without a usable id is skipped; the first failing parameter access ends the pass with its
// result. S_FALSE without IParameterAttributes.
HRESULT TranslateAllEnumerationTexts(const TranslationDocument& translation, IXMLDOMNodeList* enumerations,
                                     IUnknown* dtm);

// Copies of the current language code and of the attribute that names a locale's language.
// E_FAIL while no language is selected.
HRESULT GetLanguageQueryParts(const TranslationDocument& translation, std::u16string* code,
                              std::u16string* attribute);

}  // namespace k7140
