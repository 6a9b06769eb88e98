// The DTM information document (FDT DTMInformationSchema): the DTM's version, the device type
// it serves with the device's whole GSD text, the languages it offers and its icon.
#pragma once

#include <string>

#include "interfaces/ITranslationSource.h"
#include "platform/automation/bstr.h"
#include "xml/fdt_xml_handler.h"

namespace k7140 {

// The RT_HTML resource of the module as text (its bytes taken from the ANSI code page), or
// null when there is none.
BSTR LoadHtmlResource(UINT id);

// The document from the templates, with the icon in the documents folder; E_FAIL when a
// template is missing or empty.
HRESULT BuildInformationDocument(std::u16string* document);

// Replaces the device type's language list by the languages of source, in its order. A
// missing or failing source, no language, or a document that does not load or cannot be
// changed leave the text as it was.
HRESULT AddSupportedLanguages(ITranslationSource* source, FdtXmlHandlerImpl* handler, std::u16string* text);

}  // namespace k7140
