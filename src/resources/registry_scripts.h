// The registry script of each class, made from its registration form, and running it.
#pragma once

#include <string>

#include "resources/class_table.h"

namespace k7140 {

// The script of a form. The class's texts stand in it as %DESCRIPTION%, %PROGID%,
// %VIPROGID%, %CLSID%, %LIBID%, %BITMAP% and the module path as %MODULE%.
std::u16string RegistryScript(RegistryForm form);

// Registers or unregisters one class with its form's script and its own texts.
HRESULT UpdateClassRegistry(const ClassTableRow& row, const std::u16string& modulePath, bool doRegister);

}  // namespace k7140
