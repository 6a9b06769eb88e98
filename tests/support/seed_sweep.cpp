#include "support/seed_sweep.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace k7140::test {

std::optional<std::uint32_t> WholeNumberVariable(const char* variable)
{
    const char* text = std::getenv(variable);
    if (text == nullptr)
        return std::nullopt;
    const std::string_view digits(text);
    std::uint64_t number = 0;
    bool whole = !digits.empty();
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            whole = false;
            break;
        }
        number = number * 10 + static_cast<std::uint64_t>(digit - '0');
        if (number > std::numeric_limits<std::uint32_t>::max()) {
            whole = false;
            break;
        }
    }
    if (!whole) {
        // Read outside any test (the seeds are drawn as the tests are registered), so the
        // program itself stops, and the run fails.
        std::fprintf(stderr, "%s=\"%s\" is not a whole number of 0 to %u: set it to a seed or a count of seeds\n",
                     variable, text, std::numeric_limits<std::uint32_t>::max());
        std::exit(EXIT_FAILURE);
    }
    return static_cast<std::uint32_t>(number);
}

unsigned SweepSeedCount(const char* variable) { return WholeNumberVariable(variable).value_or(0); }

}  // namespace k7140::test
