// The frame's channel components, registered for a benchmark program as a frame installs them
// beside the DTM: a DTM's new or loaded data set creates its channel store from them. The
// registration goes to a registry file of the program's own unless K7140_REGISTRY names one.
#pragma once

#include <cstdio>

#include "lib/channel_components.h"
#include "own_registry.h"

namespace bench {

inline void UseFrameChannels()
{
    static const bool registered = [] {
        UseOwnRegistry();
        return SUCCEEDED(frame::RegisterChannelComponents());
    }();
    if (!registered)
        std::fprintf(stderr, "the frame's channel components could not be registered\n");
}

}  // namespace bench
