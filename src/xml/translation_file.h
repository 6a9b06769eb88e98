// Loading the translation file "K7140PA_Translation.xml" from the translation folder.
#pragma once

#include <string>

#include "xml/translation_document.h"

namespace k7140 {

// Reads a whole file as text of the ANSI code page, whatever its XML declaration says;
// the text ends at the first NUL byte. S_FALSE (and no text) when the file does not open,
// E_UNEXPECTED for a file of 4 GB or more, E_OUTOFMEMORY, or the failure of a read.
HRESULT ReadAnsiTextFile(const std::u16string& path, ScopedBstr* text);

// Loads the translation file of GetTranslationFilePath into translation. A file that does
// not open is reported as "Translation file not found:\r\n<path>" and answers E_FAIL; a
// file that does not parse keeps the current document (TranslationDocument reports it).
HRESULT LoadTranslationFile(TranslationDocument& translation, VARIANT_BOOL* loaded, const XmlReportSink& report);

}  // namespace k7140
