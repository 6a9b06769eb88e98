# Runs benchmark programs that register components as a user would run them by hand (no
# K7140_REGISTRY, HOME a folder of the test's own) and fails when any of them wrote to that
# home, where the user's registry lies. PROGRAMS is "program|filter" rows apart by commas, HOME the folder.
cmake_minimum_required(VERSION 3.25)

set(failures "")
string(REPLACE "," ";" rows "${PROGRAMS}")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 program)
  list(GET row 1 filter)
  file(REMOVE_RECURSE "${HOME}")
  file(MAKE_DIRECTORY "${HOME}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=K7140_REGISTRY HOME=${HOME} K7140_BENCH_SMOKE=1
                          "${program}" --benchmark_filter=${filter}
                  RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB_RECURSE written "${HOME}/*")
  if(NOT code EQUAL 0 OR written)
    message("${program}: exited ${code}; wrote: ${written}\n${output}")
    list(APPEND failures "${program}")
  endif()
endforeach()
file(REMOVE_RECURSE "${HOME}")

if(failures)
  message(FATAL_ERROR "Failed: ${failures}")
endif()
