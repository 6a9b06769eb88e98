// The main of every test program. Each program runs with a registry file of its own, so
// test programs that ctest runs side by side never see each other's keys. A program whose tests
// did not all run fails (support/test_run_guard.h).
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "support/test_run_guard.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);

    const char* configured = std::getenv("K7140_REGISTRY");
    const std::string base = configured != nullptr && *configured != '\0' ? configured : ::testing::TempDir() + "k7140-registry";
    const std::string path = base + "." + std::to_string(::getpid());
    ::setenv("K7140_REGISTRY", path.c_str(), 1);

    k7140::test::FailAnExitBeforeTheTestsEnd();
    const int result = k7140::test::FailWhereANamedTestDidNotRun(RUN_ALL_TESTS());

    std::remove(path.c_str());
    std::remove((path + ".lock").c_str());
    return result;
}
