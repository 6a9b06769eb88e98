// A test program fails where its tests did not all run: ctest judges a group of tests by its
// process's exit status alone, and a process that ends early with status 0 (a stray exit(0) in
// the code under test) or runs fewer tests than its group names would otherwise pass.
#pragma once

namespace k7140::test {

// Call after GoogleTest's flags are read and before the tests run. A process that ends before
// its tests did then fails, naming the test that was running. The check holds in the process that
// runs the tests only: a death test's child, which may end on purpose, is left alone.
void FailAnExitBeforeTheTestsEnd();

// After the tests ran: result (RUN_ALL_TESTS's), or a failure when the group this process runs
// (K7140_GROUP_TEST_COUNT, the number of tests its filter names, set by the test discovery)
// names a test the program did not match, each such name printed. Run by hand, without the
// variable, result alone.
int FailWhereANamedTestDidNotRun(int result);

}  // namespace k7140::test
