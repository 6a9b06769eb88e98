// The stand-in frame shows the DTM's services around its data set: what the DTM says of
// itself, the check of its data set, the comparison with another DTM, export and import into
// a new DTM, and the documentation of a function; every document it returns is checked.
#pragma once

#include "lib/demo_step.h"

namespace frame {

bool ShowDescriptionDiagnosisAndDocuments(DemoContext& context);

}  // namespace frame
