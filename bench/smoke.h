// The smoke run: with K7140_BENCH_SMOKE set (to anything but "0"), a benchmark program runs each
// of its benchmarks once, at sizes and counts small enough for CI, so that a change that breaks
// one is seen; its figures then mean nothing. Run without it, a program keeps its full sizes.
#pragma once

#include <cstdlib>
#include <cstring>

namespace bench {

inline bool Smoke()
{
    static const bool smoke = [] {
        const char* value = std::getenv("K7140_BENCH_SMOKE");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return smoke;
}

// The full size, or the smoke run's.
template <class T>
T Sized(T full, T smoke)
{
    return Smoke() ? smoke : full;
}

}  // namespace bench
