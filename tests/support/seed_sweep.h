// A seeded test's longer sweep: an environment variable set to N runs seeds 0 to N-1 in place
// of the few seeds CI runs.
#pragma once

#include <cstdint>
#include <optional>

namespace k7140::test {

// How many seeds the variable asks for; 0 when it is not set (the CI seeds run then).
unsigned SweepSeedCount(const char* variable);

// The whole number an environment variable holds; none when it is not set. Anything else
// than a whole number ("17a", "x", "-1", "", one beyond 32 bits) ends the test program with
// a message that names the variable: a mistyped seed must not run other seeds in silence.
std::optional<std::uint32_t> WholeNumberVariable(const char* variable);

}  // namespace k7140::test
