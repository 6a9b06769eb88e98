// The demonstration of a DTM's device communication: the frame lays a simulated K71.40 out
// from the DTM's catalogue, gives the DTM its station address and its DP-V1 channel, and
// follows the DTM online, through reads, an applied value and a device error, and offline.
// Every DP-V1 document is shown by its element, slot and index; the DTM's state after each
// step.
#pragma once

#include "lib/demo_step.h"

namespace frame {

bool ShowDeviceCommunication(DemoContext& context);

}  // namespace frame
