# Runs the test discovery (DISCOVERY_SCRIPT) over a table of listings, each printed by a stand-in
# for a test program. CHECK=groups (the default): every listed test is named by exactly one
# group's filter, and a listing the grouping cannot carry fails the discovery, naming the counts.
# CHECK=counts: each group carries in its environment K7140_GROUP_TEST_COUNT, the number of tests
# its filter names, by which the test main fails a group where a named test did not run.
# Variables: DISCOVERY_SCRIPT, WORK_DIR, CHECK.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED CHECK)
  set(CHECK groups)
endif()

# The groups a discovery writes, read back by running its CTest file with these in place of
# CTest's commands: the tests each group's filter names, and the count its environment carries.
function(add_test name command filter)
  string(REGEX REPLACE "^--gtest_filter=" "" filter "${filter}")
  string(REPLACE ":" ";" names "${filter}")
  set_property(GLOBAL APPEND PROPERTY grouped_tests ${names})
  list(LENGTH names named)
  set_property(GLOBAL APPEND PROPERTY groups "${name}")
  set_property(GLOBAL PROPERTY "named_by ${name}" ${named})
endfunction()
function(set_tests_properties name)
  # Each argument read whole: an environment is a list of its own.
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last})
    if(NOT "${ARGV${i}}" STREQUAL "ENVIRONMENT" OR i EQUAL last)
      continue()
    endif()
    math(EXPR value "${i} + 1")
    set(environment "${ARGV${value}}")
    foreach(variable IN LISTS environment)
      if(variable MATCHES "^K7140_GROUP_TEST_COUNT=(.*)$")
        set_property(GLOBAL APPEND PROPERTY "count_of ${name}" "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Runs the discovery over listing in groups of two; returns its status and its messages.
function(discover listing result_var output_var)
  get_property(n GLOBAL PROPERTY cases_run)
  math(EXPR n "${n} + 1")
  set_property(GLOBAL PROPERTY cases_run ${n})
  set(dir "${WORK_DIR}/${n}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/listing.txt" "${listing}")
  # Groups of an earlier build, which a discovery that fails must not leave to run.
  file(WRITE "${dir}/groups.cmake" "add_test(Earlier.Build program --gtest_filter=Earlier.Build)\n")
  file(WRITE "${dir}/program" "#!/bin/sh\nexec cat '${dir}/listing.txt'\n")
  file(CHMOD "${dir}/program" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=${dir}/program" -D "TEST_WORKING_DIR=${dir}"
            -D "CTEST_FILE=${dir}/groups.cmake" -D "GROUP_SIZE=2" -D "LABEL=check" -D "REGISTRY=${dir}/registry"
            -D "DISCOVERY_TIMEOUT=60" -D "TIMEOUT_PER_TEST=300" -P "${DISCOVERY_SCRIPT}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
  set(groups_file "${dir}/groups.cmake" PARENT_SCOPE)
endfunction()

set(failures "")

# listing: what the program prints for --gtest_list_tests; the rest, every test it lists.
function(check_listing case listing)
  set(expected ${ARGN})
  discover("${listing}" result output)
  if(NOT result EQUAL 0)
    string(APPEND failures "${case}: the discovery failed:\n${output}\n")
    set(failures "${failures}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY grouped_tests "")
  set_property(GLOBAL PROPERTY groups "")
  include("${groups_file}")
  if(CHECK STREQUAL "counts")
    get_property(groups GLOBAL PROPERTY groups)
    foreach(group IN LISTS groups)
      get_property(named GLOBAL PROPERTY "named_by ${group}")
      get_property(count GLOBAL PROPERTY "count_of ${group}")
      set_property(GLOBAL PROPERTY "count_of ${group}")
      if(NOT count STREQUAL named)
        string(APPEND failures "${case}: group ${group} names ${named} tests, and its environment carries "
                               "K7140_GROUP_TEST_COUNT \"${count}\"\n")
      endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
    return()
  endif()
  get_property(grouped GLOBAL PROPERTY grouped_tests)
  foreach(test IN LISTS expected)
    list(FIND grouped "${test}" at)
    if(at EQUAL -1)
      string(APPEND failures "${case}: ${test} is in no group\n")
    else()
      list(REMOVE_AT grouped ${at})
      list(FIND grouped "${test}" again)
      if(NOT again EQUAL -1)
        string(APPEND failures "${case}: ${test} is in more than one group\n")
      endif()
    endif()
  endforeach()
  list(REMOVE_ITEM grouped ${expected})
  if(grouped)
    string(APPEND failures "${case}: groups name tests the program does not list: ${grouped}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# A listing whose names a CMake list cannot carry fails the discovery, with an error saying so.
function(check_listing_fails case listing message)
  discover("${listing}" result output)
  # CMake wraps a message's lines.
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  string(FIND "${flat}" "${message}" at)
  if(result EQUAL 0 OR at EQUAL -1 OR EXISTS "${groups_file}")
    string(APPEND failures "${case}: the discovery did not fail with \"${message}\" and no groups (status ${result}):\n${output}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_listing("Plain suites, split into groups" [==[
Plain.
  One
  Two
  Three
Other.
  Only
]==]
  Plain.One Plain.Two Plain.Three Other.Only)

check_listing("Value parameters whose descriptions hold brackets that do not pair" [==[
Brackets/Described.
  Runs/0  # GetParam() = "plain"
  Runs/1  # GetParam() = "a[b"
  Runs/2  # GetParam() = "c"
  Runs/3  # GetParam() = "d"
  Runs/4  # GetParam() = "e]f"
  Runs/5  # GetParam() = "g"
After.
  Test
]==]
  Brackets/Described.Runs/0 Brackets/Described.Runs/1 Brackets/Described.Runs/2 Brackets/Described.Runs/3
  Brackets/Described.Runs/4 Brackets/Described.Runs/5 After.Test)

check_listing("A closing bracket before an opening one, and a ';'" [==[
Values/Split.
  Case/first  # GetParam() = "x]y"
  Case/second  # GetParam() = "p;q"
  Case/third  # GetParam() = "[r"
  Case/fourth  # GetParam() = ";"
Last.
  Test
]==]
  Values/Split.Case/first Values/Split.Case/second Values/Split.Case/third Values/Split.Case/fourth Last.Test)

check_listing("A description that ends in a backslash" [==[
Paths/Folder.
  Holds/0  # GetParam() = C:\Temp\
  Holds/1  # GetParam() = C:\
  Holds/2  # GetParam() = \
Next.
  Test
]==]
  Paths/Folder.Holds/0 Paths/Folder.Holds/1 Paths/Folder.Holds/2 Next.Test)

check_listing("Typed suites, whose type parameters hold brackets and ';'" [==[
Typed/0.  # TypeParam = char [3]
  Holds
  Keeps
Typed/1.  # TypeParam = std::map<int, int[2]>
  Holds
  Keeps
Sized/Typed/0.  # TypeParam = Odd<';', '['>
  Holds
Sized/Typed/1.  # TypeParam = Odd<']', '\'>
  Holds
]==]
  Typed/0.Holds Typed/0.Keeps Typed/1.Holds Typed/1.Keeps Sized/Typed/0.Holds Sized/Typed/1.Holds)

check_listing("Disabled tests and suites, which are listed though they never run" [==[
Partly.
  Runs
  DISABLED_Sleeps
DISABLED_Whole.
  Any
Values/DISABLED_Param.
  Case/0  # GetParam() = "[x"
  Case/1  # GetParam() = "y"
]==]
  Partly.Runs Partly.DISABLED_Sleeps DISABLED_Whole.Any Values/DISABLED_Param.Case/0 Values/DISABLED_Param.Case/1)

if(CHECK STREQUAL "groups")
  check_listing_fails("Names that hold a bracket" [==[
Broken.
  a[b
  c
  d]e
  f
]==]
    "lists 4 tests, and 2 of them were put in groups")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
