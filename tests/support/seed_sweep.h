// A seeded test's longer sweep: an environment variable set to N runs seeds 0 to N-1 in place
// of the few seeds CI runs.
#pragma once

namespace k7140::test {

// How many seeds the variable asks for; 0 when it is not set (the CI seeds run then).
unsigned SweepSeedCount(const char* variable);

}  // namespace k7140::test
