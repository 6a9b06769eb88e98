#include "support/test_run_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include <unistd.h>

namespace k7140::test {
namespace {

// Written by the thread that runs the tests, read by whichever thread ends the process.
std::atomic<bool> g_running{false};
std::atomic<pid_t> g_runningPid{0};
std::atomic<const ::testing::TestInfo*> g_currentTest{nullptr};
std::atomic<const ::testing::TestInfo*> g_lastEndedTest{nullptr};

std::string FullName(const ::testing::TestInfo& test) { return std::string(test.test_suite_name()) + "." + test.name(); }

// GoogleTest stops forwarding its events in a death test's child, so what this notes is the
// parent's: the child runs as another process (or, in the thread-safe style, never sees the
// tests start).
class RunningTestNotes : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        g_runningPid = ::getpid();
        g_running = true;
    }
    void OnTestStart(const ::testing::TestInfo& test) override { g_currentTest = &test; }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        g_currentTest = nullptr;
        g_lastEndedTest = &test;
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { g_running = false; }
};

void FailIfTheTestsHaveNotEnded()
{
    if (!g_running || g_runningPid != ::getpid())
        return;
    std::fflush(stdout);
    if (const ::testing::TestInfo* test = g_currentTest) {
        std::printf("[  FAILED  ] %s: the process ended during the test; the tests after it did not run\n",
                    FullName(*test).c_str());
    } else if (const ::testing::TestInfo* last = g_lastEndedTest) {
        std::printf("[  FAILED  ] The process ended after %s, before the tests ended\n", FullName(*last).c_str());
    } else {
        std::printf("[  FAILED  ] The process ended before the first test began\n");
    }
    std::fflush(stdout);
    // An exit handler cannot change the status the process ends with but by ending it here; the
    // handlers after this one (the leak check among them) would look at a run cut short.
    ::_exit(EXIT_FAILURE);
}

}  // namespace

void FailAnExitBeforeTheTestsEnd()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestNotes);
    std::atexit(FailIfTheTestsHaveNotEnded);
}

int FailWhereANamedTestDidNotRun(int result)
{
    const char* named = std::getenv("K7140_GROUP_TEST_COUNT");
    if (named == nullptr)
        return result;
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    // A DISABLED_ test the filter names counts as matched, though it never runs.
    const int matched = tests.reportable_test_count();
    if (std::to_string(matched) == named)
        return result;

    std::set<std::string> matchedNames;
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            if (suite.GetTestInfo(t)->is_reportable())
                matchedNames.insert(FullName(*suite.GetTestInfo(t)));
        }
    }
    std::printf("[  FAILED  ] The group names %s tests and the program matched %d of them\n", named, matched);
    // The group's filter lists its tests by their names, ':' between them.
    const std::string filter = GTEST_FLAG_GET(filter);
    std::string_view rest = filter;
    while (!rest.empty()) {
        const std::size_t end = rest.find(':');
        const std::string name(rest.substr(0, end));
        if (matchedNames.count(name) == 0)
            std::printf("[  FAILED  ] %s: named by the group, not a test the program matched\n", name.c_str());
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 1;
}

}  // namespace k7140::test
