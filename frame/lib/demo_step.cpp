#include "lib/demo_step.h"

#include <cstdio>

namespace frame {

void DemoLine(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace frame
