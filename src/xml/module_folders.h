// The folders the DTM finds its files in: the folder of the module that holds its code, the
// documents folder beside it, and the folder of the translation file. "\" and "/" both
// separate folders.
#pragma once

#include <string>

namespace k7140 {

// Where the translation folder is configured: HKEY_LOCAL_MACHINE, key and value below,
// read into this many characters (terminator included).
inline constexpr const char16_t* kFilesKey = u"Software\\Norvel\\K71.40 PA DTM\\Files";
inline constexpr const char16_t* kTranslationPathValue = u"TranslationPath";
inline constexpr unsigned kTranslationPathChars = 260;
inline constexpr const char16_t* kTranslationFileName = u"K7140PA_Translation.xml";

// The absolute path of the module file that holds the DTM's code, however long.
std::u16string GetModuleFilePath();
// GetModuleFilePath up to and including its last separator; empty when it has none.
std::u16string GetModuleDirectory();
// GetModuleDirectory followed by "Documents\".
std::u16string GetDocumentsFolder();
// The folder of the translation file, ending with a separator: the registry's
// "TranslationPath" with "\" appended unless it ends with "\" or "/"; when that value is
// missing, empty, not a text or too long, the module's own folder.
std::u16string GetTranslationFolder();
// GetTranslationFolder followed by "K7140PA_Translation.xml".
std::u16string GetTranslationFilePath();

}  // namespace k7140
