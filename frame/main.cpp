// The stand-in frame's command-line program: drives the DTM module of this build.
#include <cstdio>

#include "lib/frame_paths.h"

int main()
{
    std::printf("K71.40 PA DTM stand-in frame\n");
    std::printf("  DTM module:    %s\n", frame::ModulePath().c_str());
    std::printf("  schema folder: %s\n", frame::SchemaDirectory().c_str());
    return 0;
}
