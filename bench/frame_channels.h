// The frame's channel components, registered for a benchmark program as a frame installs them
// beside the DTM: a DTM's new or loaded data set creates its channel store from them. The
// registration goes to a registry file of the program's own unless K7140_REGISTRY names one.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "lib/channel_components.h"

namespace bench {

inline void UseFrameChannels()
{
    static const bool registered = [] {
        const char* configured = std::getenv("K7140_REGISTRY");
        if (configured == nullptr || *configured == '\0') {
            static const std::string file = "/tmp/k7140-bench-registry." + std::to_string(::getpid());
            ::setenv("K7140_REGISTRY", file.c_str(), 1);
            std::atexit([] {
                std::remove(file.c_str());
                std::remove((file + ".lock").c_str());
            });
        }
        return SUCCEEDED(frame::RegisterChannelComponents());
    }();
    if (!registered)
        std::fprintf(stderr, "the frame's channel components could not be registered\n");
}

}  // namespace bench
