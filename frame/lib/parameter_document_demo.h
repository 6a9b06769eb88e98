// The stand-in frame reading a DTM's parameters as an FDT parameter document and giving
// them back edited, as an operator, as an observer and with its lock of the data set refused.
#pragma once

#include "lib/demo_step.h"

namespace frame {

// Prints each step; true when the DTM answered each as a frame expects.
bool ShowParameterDocument(DemoContext& context);

}  // namespace frame
