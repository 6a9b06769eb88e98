#include "lib/demo_step.h"

#include <cstdio>

namespace frame {

void DemoLine(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

bool DemoCheck(bool ok, const std::string& text)
{
    DemoLine(std::string(ok ? "  ok    " : "  WRONG ") + text);
    return ok;
}

}  // namespace frame
