# Run after a test program is built (cmake -P): lists its GoogleTest tests and writes a CTest file
# that runs them in groups, each group one process: the tests of one suite, in the order the
# program lists them, at most GROUP_SIZE to a group. Starting a test program under the
# sanitizers costs more than most of its tests, so a process per test cost the test run a good
# share of its time.
#
# A group's name is its suite's, with "#k" after it where the suite takes more than one group, and
# a group of one test is named by the test;
# a failing test is named in the group's output ("[  FAILED  ] Suite.Test"). To run one test
# alone: the program with --gtest_filter=Suite.Test.
#
# A walk's fixed walks (suites "Fixed/..."), each a short scripted walk named in notes by its test,
# may take a group size of their own (FIXED_GROUP_SIZE), where the walk's seeds run alone.
#
# Each group runs with K7140_GROUP_TEST_COUNT, the number of tests it names: the test main fails a
# group where a test it names did not run (tests/support/test_run_guard.h).
#
# Variables: TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE, GROUP_SIZE, FIXED_GROUP_SIZE (optional), LABEL, REGISTRY,
# DISCOVERY_TIMEOUT, TIMEOUT_PER_TEST (seconds a group may take per test it holds, up to three:
# it only ends a hang, as the default of the test run does for a single test).
cmake_minimum_required(VERSION 3.25)

# Groups left from an earlier build would run in place of the program's tests: a discovery that
# fails leaves none.
file(REMOVE "${CTEST_FILE}")

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

set(script "")
set(suite "")
set(group "")
set(group_count 0)
set(part 0)
set(parts_of_suite "")

macro(flush_group)
  if(group_count GREATER 0)
    math(EXPR part "${part} + 1")
    list(JOIN group ":" filter)
    # A group of one test (a walk's seed) is named by its test, so that a failing seed's name
    # is what the run reports.
    if(group_count EQUAL 1)
      set(name "${filter}")
    else()
      set(name "${suite}@PART${part}@")
      list(APPEND parts_of_suite "${part}")
    endif()
    string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n")
    # A hang is caught within three tests' time, however large the group.
    set(counted ${group_count})
    if(counted GREATER 3)
      set(counted 3)
    endif()
    math(EXPR timeout "${TIMEOUT_PER_TEST} * ${counted}")
    set(properties "WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] LABELS ${LABEL} TIMEOUT ${timeout} ENVIRONMENT [==[K7140_REGISTRY=${REGISTRY};K7140_GROUP_TEST_COUNT=${group_count}]==]")
    # A group of one is skipped when its test is; a larger group passes when each of its tests
    # passes or is skipped, and fails when any fails.
    if(group_count EQUAL 1)
      string(APPEND properties " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    endif()
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
    set(group "")
    set(group_count 0)
  endif()
endmacro()

# Names the groups of the suite just ended: the suite's name alone when it took one group.
macro(name_parts)
  list(LENGTH parts_of_suite n)
  foreach(p IN LISTS parts_of_suite)
    if(n EQUAL 1)
      string(REPLACE "@PART${p}@" "" script "${script}")
    else()
      string(REPLACE "@PART${p}@" "#${p}" script "${script}")
    endif()
  endforeach()
  set(parts_of_suite "")
  set(part 0)
endmacro()

# A test is listed on a line of its own that starts with two spaces, its suite on the line before
# its suite's first test. Counted in the text as the program printed it, so that a test the
# grouping below loses fails the discovery.
string(REGEX MATCHALL "\n  " test_lines "\n${listing}")
list(LENGTH test_lines tests_listed)
# A parameterised test's line, or its suite's, ends in its parameter's description ("  # GetParam()
# = ...", printed on one line), which may hold anything: a '[' or ']' in it would keep CMake from
# splitting the list the lines become at the ';' between them, and a '\' at its end would join two
# lines. Names hold neither, so the descriptions go before the text becomes a list.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests_grouped 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^Running main")
    continue()
  endif()
  if(NOT line MATCHES "^  ")
    flush_group()
    name_parts()
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    set(size ${GROUP_SIZE})
    if(DEFINED FIXED_GROUP_SIZE AND suite MATCHES "^Fixed/")
      set(size ${FIXED_GROUP_SIZE})
    endif()
  else()
    string(STRIP "${line}" test)
    list(APPEND group "${suite}.${test}")
    math(EXPR group_count "${group_count} + 1")
    math(EXPR tests_grouped "${tests_grouped} + 1")
    if(group_count EQUAL size)
      flush_group()
    endif()
  endif()
endforeach()
flush_group()
name_parts()

if(NOT tests_grouped EQUAL tests_listed)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists ${tests_listed} tests, and ${tests_grouped} of them were put in "
                      "groups: a test's name or its suite's holds what a CMake list does not carry (a '[', a ']' or "
                      "a '\\' at its end), or the listing is not GoogleTest's. The listing without its parameters' "
                      "descriptions:\n${listing}")
endif()

file(WRITE "${CTEST_FILE}" "${script}")
