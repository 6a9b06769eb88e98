// The stand-in frame with a DTM's process channels: it lists them with their channel
// documents, sees them in the change document, lets a configuration tool set three modules
// while a child DTM hangs under one channel, saves and loads the project, hands the change
// document to a second DTM, and releases a DTM while a channel has an open connection.
#pragma once

#include "lib/demo_step.h"

namespace frame {

// Prints each step; true when the DTM answered each as a frame expects.
bool ShowChannels(DemoContext& context);

}  // namespace frame
