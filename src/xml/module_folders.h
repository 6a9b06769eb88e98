// The folders the DTM finds its files in: the folder of the module that holds its code, the
// documents folder beside it, and the folder of the translation file.
#pragma once

#include <string>

namespace k7140 {

// The folder of the module file that holds the DTM's code, ending with a separator.
std::u16string GetModuleDirectory();
// GetModuleDirectory followed by "Documents\".
std::u16string GetDocumentsFolder();
// The folder of the translation file, ending with a separator: the registry's
// "TranslationPath" when it is usable, else the module's own folder.
std::u16string GetTranslationFolder();

}  // namespace k7140
