// Placeholder until the module's own path is known to the platform layer.
#include "xml/module_folders.h"

namespace k7140 {

std::u16string GetModuleDirectory()
{
    return std::u16string();
}

std::u16string GetDocumentsFolder()
{
    return GetModuleDirectory() + u"Documents\\";
}

std::u16string GetTranslationFolder()
{
    return GetModuleDirectory();
}

}  // namespace k7140
