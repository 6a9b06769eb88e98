// The stand-in frame keeping a DTM's data set in its project: it takes a new DTM to its
// configured state, changes its parameters as a user would, saves the project to a file,
// loads the file into a second DTM and compares the two DTMs' values.
#pragma once

#include <string>
#include <vector>

#include "lib/frame_session.h"

namespace frame {

// The project file of the demo, beside the frame's registry file.
std::string DefaultProjectPath();

// Prints each step; true when the file was written, read back and every value agrees.
// told, when given, receives what the DTMs called on the project's container.
bool ShowProjectRoundTrip(FrameSession& session, const std::string& projectPath,
                          std::vector<RecordedCall>* told = nullptr);

}  // namespace frame
