// Where the stand-in frame finds the FDT schema folder and the DTM module of this build.
#pragma once

#include <string>

namespace frame {

// The frame's schema folder (frame/schemas); K7140_SCHEMA_DIR in the environment overrides it.
std::string SchemaDirectory();
// The built DTM module; K7140_MODULE in the environment overrides it.
std::string ModulePath();

}  // namespace frame
