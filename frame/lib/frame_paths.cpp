#include "lib/frame_paths.h"

#include <cstdlib>

namespace frame {

namespace {
std::string FromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}
}  // namespace

std::string SchemaDirectory()
{
    return FromEnvironment("K7140_SCHEMA_DIR", K7140_SCHEMA_DIR);
}

std::string ModulePath()
{
    return FromEnvironment("K7140_MODULE", K7140_MODULE_PATH);
}

std::string ChannelModulePath()
{
    return FromEnvironment("K7140_CHANNELS_MODULE", K7140_CHANNELS_MODULE_PATH);
}

}  // namespace frame
