// Demonstration step: the pages with behaviour of their own, online with the simulated
// transmitter, each opened as a view opens it.
#pragma once

#include <string>

#include "lib/demo_step.h"
#include "lib/simulated_transmitter.h"

namespace frame {

// The measured-value display hiding sensor 2's line while sensor 2 is not used; simulation
// values, a warm start and (when the DTM takes a page's request to renew its cyclic reads)
// the target mode MAN applied through their pages, each with the value the transmitter then
// holds; the trend page's chart filling the page.
bool ShowPageBehaviour(DemoContext& context);

// "    applied <parameter name> = <value>; transmitter holds <value>": the DTM's value of the
// parameter and what the transmitter's memory holds for it.
std::string AppliedLine(IUnknown* dtm, const SimulatedTransmitter& device, ULONG id);

}  // namespace frame
