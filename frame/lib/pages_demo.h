// Demonstration step: the DTM's page classes as a view opens them.
#pragma once

#include "lib/demo_step.h"

namespace frame {

// Finds every page class the module registered (its ProgIDs "NORVEL_K7140.Page....1"),
// creates each by its ProgID, attaches it to a configured DTM and prints its ProgID, title and
// row count; then renders the first alarm-limit page and the first sensor's information page.
bool ShowPages(DemoContext& context);

}  // namespace frame
