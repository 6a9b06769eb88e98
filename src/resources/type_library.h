// The registration record of the module's type library QX_6620Lib.
#pragma once

#include "platform/registry/type_library.h"

namespace k7140 {

// Library QX_6620Lib 1.0, locale 1033, with the dual interface of every class of the table.
const TypeLibRecord& ModuleTypeLibrary();

}  // namespace k7140
