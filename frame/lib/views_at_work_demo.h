// Demonstration step: the DTM's three views at work online with the simulated transmitter, as
// a user drives them in the frame's window: the TableView opened by its class, the
// Parametrization view through "Online Parameterize" and the IconView through "Offline
// Parameterize", each edit followed to the data set and to the transmitter's memory.
#pragma once

#include "lib/demo_step.h"

namespace frame {

bool ShowViewsAtWork(DemoContext& context);

}  // namespace frame
