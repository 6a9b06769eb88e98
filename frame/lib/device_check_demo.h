// The demonstration of what the DTM does once it is connected: it checks that the device is a
// K71.40 (and accepts it without a word), keeps a page's dynamic rows fresh by reading their
// record every 2000 ms, and, connected to another device, goes offline with a warning in the
// frame's dialog.
#pragma once

#include "lib/demo_step.h"

namespace frame {

bool ShowDeviceCheckAndCyclicReads(DemoContext& context);

}  // namespace frame
