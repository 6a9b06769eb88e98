// Where the stand-in frame finds the FDT schema folder, the DTM module of this build and the
// frame's own channel module.
#pragma once

#include <string>

namespace frame {

// The frame's schema folder (frame/schemas); K7140_SCHEMA_DIR in the environment overrides it.
std::string SchemaDirectory();
// The built DTM module; K7140_MODULE in the environment overrides it.
std::string ModulePath();
// The frame's channel components (frame/channels); K7140_CHANNELS_MODULE overrides it.
std::string ChannelModulePath();

}  // namespace frame
