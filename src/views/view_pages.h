// The page lists of the page-hosting views, by the page classes' names in the module's class
// table; an index in a list is the page's bit in the view's page sets.
#pragma once

#include <vector>

#include "platform/com/guid.h"

namespace k7140 {

// The eleven information pages of the IconView.
std::vector<CLSID> IconViewPageClasses();
// The 37 device pages of the Parametrization view; 16 to 19 are the optional sensor-2
// calibration pages.
std::vector<CLSID> ParametrizationPageClasses();

}  // namespace k7140
