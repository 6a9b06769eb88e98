// The demonstration of the data set's transfers: online at the simulated K71.40, the frame
// asks the DTM to upload the device's values (with progress in the frame and the finished
// event), changes values as a user would, asks for a download, reads the values back from the
// transmitter's memory and lets the DTM run its short online upload, as the parameterization
// view does when it opens.
#pragma once

#include <optional>
#include <string>

#include "lib/configured_dtm.h"
#include "lib/demo_step.h"

namespace frame {

bool ShowTransfers(DemoContext& context);

// The frame's upload (or download) request under invokeId and the success its finished event
// reports; none when the request was refused or no finished event came.
std::optional<bool> RequestTransfer(ConfiguredDtm& configured, bool upload, const std::u16string& invokeId);

}  // namespace frame
