// Registering and unregistering the module: every class of the object map with its
// script and categories, then the type library.
#pragma once

#include <span>
#include <string>

#include "module/object_map.h"

namespace k7140 {

// The module's own file, put in for %MODULE%.
std::u16string ModuleFilePath();

// S_OK or the first failure of a script, of the categories or of the type library.
HRESULT RegisterModule();
// Removes everything the registration wrote; always S_OK.
HRESULT UnregisterModule();

// Through the platform's component-category manager; a manager that cannot be created
// is a failure (the categories would silently be missing).
HRESULT RegisterCategories(REFCLSID clsid, std::span<const CategoryMapEntry> categories);
HRESULT UnregisterCategories(REFCLSID clsid, std::span<const CategoryMapEntry> categories);

}  // namespace k7140
