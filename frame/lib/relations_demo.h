// The stand-in frame shows how the DTM keeps its parameters consistent: what Config changes
// in a new data set, what a new primary value unit and a second sensor do to the other
// parameters, and that a saved project comes back unchanged however often it is configured.
#pragma once

#include "lib/demo_step.h"

namespace frame {

// Prints each change as "name old -> new"; true when the DTM behaved as the device's rules say.
bool ShowRelations(DemoContext& context);

}  // namespace frame
