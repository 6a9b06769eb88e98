#include "platform/system/debug_output.h"

#include <cstdio>

void OutputDebugStringA(LPCSTR text)
{
    if (text != nullptr)
        std::fprintf(stderr, "%s\n", text);
}
