// The registry file of a benchmark program run by hand: one of its own, removed at its end,
// unless K7140_REGISTRY names one (as the test run does), so that what a program registers
// never reaches the user's registry, where a frame finds its DTMs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace bench {

inline void UseOwnRegistry()
{
    static const bool chosen = [] {
        const char* configured = std::getenv("K7140_REGISTRY");
        if (configured == nullptr || *configured == '\0') {
            static const std::string file = "/tmp/k7140-bench-registry." + std::to_string(::getpid());
            ::setenv("K7140_REGISTRY", file.c_str(), 1);
            std::atexit([] {
                std::remove(file.c_str());
                std::remove((file + ".lock").c_str());
            });
        }
        return true;
    }();
    (void)chosen;
}

}  // namespace bench
