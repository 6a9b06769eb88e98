// The demonstration of the data set's transfers: online at the simulated K71.40, the frame
// asks the DTM to upload the device's values (with progress in the frame and the finished
// event), changes values as a user would, asks for a download, reads the values back from the
// transmitter's memory and lets the DTM run its short online upload, as the parameterization
// view does when it opens.
#pragma once

#include "lib/demo_step.h"

namespace frame {

bool ShowTransfers(DemoContext& context);

}  // namespace frame
