// The stand-in frame hosting user interfaces: it installs its outside controls, shows the
// status bar by its ProgID and the information pages' parameter grid by its class id with
// the grid's initialisation data in its window, and prints what a user would see.
#pragma once

#include "lib/demo_step.h"

namespace frame {

// Prints the steps and the window tree; true when both controls were hosted and show what
// the frame gave them.
bool ShowUserInterfaceHost(DemoContext& context);

}  // namespace frame
