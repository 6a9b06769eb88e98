// The stand-in frame keeping a DTM's data set in its project: it takes a new DTM to its
// configured state, changes its parameters as a user would, saves the project to a file,
// loads the file into a second DTM and compares the two DTMs' values.
#pragma once

#include <string>
#include <vector>

#include "lib/frame_session.h"
#include "platform/com/com_ptr.h"

namespace frame {

// A new K71.40 DTM created by its ProgID.
HRESULT NewDtm(ComPtr<IUnknown>* dtm);
// What a frame does with a new DTM up to its configuration: a new data set, Environment with
// the container, InitNew with the device type (each step printed); true when all succeeded.
bool PrepareNewDtm(IFdtContainer* container, IUnknown* dtm, const char16_t* systemTag);
// IDtm::Config with the planningEngineer role (printed); true when it answered TRUE.
bool ConfigureDtm(IUnknown* dtm);
// IDtm::PrepareToRelease, as a frame does before it lets a DTM go.
void ReleaseDtm(IUnknown* dtm);

// The project file of the demo, beside the frame's registry file.
std::string DefaultProjectPath();

// Prints each step; true when the file was written, read back and every value agrees.
// told, when given, receives what the DTMs called on the project's container.
bool ShowProjectRoundTrip(FrameSession& session, const std::string& projectPath,
                          std::vector<RecordedCall>* told = nullptr);

}  // namespace frame
