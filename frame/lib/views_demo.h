// The stand-in frame opens the DTM's TableView by its class beside a configured DTM: the
// module makes it, Init registers it with the DTM and locks the data set, the outside grid
// shows the first group's parameters, and PrepareToRelease lets it go.
#pragma once

#include "lib/demo_step.h"

namespace frame {

// Prints each step; true when the view and the DTM answered as a frame expects.
bool ShowViews(DemoContext& context);

}  // namespace frame
