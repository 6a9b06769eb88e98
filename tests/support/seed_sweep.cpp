#include "support/seed_sweep.h"

#include <cstdlib>

namespace k7140::test {

unsigned SweepSeedCount(const char* variable)
{
    const char* seeds = std::getenv(variable);
    return seeds != nullptr ? static_cast<unsigned>(std::strtoul(seeds, nullptr, 10)) : 0;
}

}  // namespace k7140::test
