// Loading the translation file "K7140PA_Translation.xml" from the translation folder.
#pragma once

#include <string>

#include "xml/translation_document.h"

namespace k7140 {

// What tells one state of a file from another: its path, size and time of last write. What
// DTMs make of a translation file is shared only between DTMs that read it in one state.
struct FileIdentity {
    std::u16string path;
    ULONGLONG size = 0;
    ULONGLONG lastWriteTime = 0;  // the FILETIME as one number
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path as it is now; false when it does not open.
bool ReadFileIdentity(const std::u16string& path, FileIdentity* identity);

// Reads a whole file as text of the ANSI code page, whatever its XML declaration says;
// the text ends at the first NUL byte. S_FALSE (and no text) when the file does not open,
// E_UNEXPECTED for a file of 4 GB or more, E_OUTOFMEMORY, or the failure of a read. The
// identity of the file as it was read goes to *identity when given.
HRESULT ReadAnsiTextFile(const std::u16string& path, ScopedBstr* text, FileIdentity* identity = nullptr);

// Loads the translation file of GetTranslationFilePath into translation. A file that does
// not open is reported as "Translation file not found:\r\n<path>" and answers E_FAIL; a
// file that does not parse keeps the current document (TranslationDocument reports it).
// The identity of the file loaded goes to *identity when given.
HRESULT LoadTranslationFile(TranslationDocument& translation, VARIANT_BOOL* loaded, const XmlReportSink& report,
                            FileIdentity* identity = nullptr);

}  // namespace k7140
