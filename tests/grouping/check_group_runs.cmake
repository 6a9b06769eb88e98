# Runs the probe program's groups (GROUPS_DIR, written by the discovery after its build) as the
# test run would, with CTest (CTEST_COMMAND), and checks that the group whose second test ends the
# process with status 0 fails, naming that test, while the groups whose tests all ran pass. Then
# runs the program (PROGRAM) as a group that names a test it lacks, which must fail naming it.
cmake_minimum_required(VERSION 3.25)

set(failures "")
function(expect what text pattern)
  if(NOT text MATCHES "${pattern}")
    string(APPEND failures "${what}: no \"${pattern}\" in the output\n")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()
function(expect_not what text pattern)
  if(text MATCHES "${pattern}")
    string(APPEND failures "${what}: \"${pattern}\" in the output\n")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

if(NOT EXISTS "${GROUPS_DIR}/CTestTestfile.cmake")
  message(FATAL_ERROR "The probe program's groups are missing: build the target grouping_probe")
endif()
execute_process(
  COMMAND "${CTEST_COMMAND}" --test-dir "${GROUPS_DIR}" --verbose --no-tests=error
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  string(APPEND failures "The probe's groups all passed\n")
endif()
expect("The group that ends early" "${output}" "EndsTheProcess \\.+\\*\\*\\*Failed")
expect("The group that ends early" "${output}"
       "\\[  FAILED  \\] EndsTheProcess\\.SecondExitsWithStatusZero: the process ended during the test")
expect_not("The group that ends early" "${output}" "\\[ RUN      \\] EndsTheProcess\\.ThirdNeverRuns")
expect("The group with a skipped and a disabled test, and death tests" "${output}" "RunsToTheEnd \\.+ +Passed")
expect("The parameters that print brackets" "${output}" "Brackets/Described \\.+ +Passed")
expect("The parameters that print brackets" "${output}" "\\[  PASSED  \\] 6 tests\\.")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "K7140_GROUP_TEST_COUNT=2" "K7140_REGISTRY=${GROUPS_DIR}/registry-missing"
          "${PROGRAM}" "--gtest_filter=RunsToTheEnd.Passes:RunsToTheEnd.Missing"
  RESULT_VARIABLE missing_result
  OUTPUT_VARIABLE missing_output
  ERROR_VARIABLE missing_output)
if(missing_result EQUAL 0)
  string(APPEND failures "A group that names a test the program lacks passed\n")
endif()
expect("A group that names a test the program lacks" "${missing_output}"
       "\\[  FAILED  \\] RunsToTheEnd\\.Missing: named by the group, not a test the program matched")

if(failures)
  message(FATAL_ERROR "${failures}\nThe probe's groups run by CTest:\n${output}\nThe group that names a missing test:\n${missing_output}")
endif()
