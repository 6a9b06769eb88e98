# Runs the probe benchmark program (probe.cpp) with each row's arguments and checks its exit
# code, and what its console output and its --benchmark_out file must and must not hold.
# PROBE is the program, OUT a folder for its files.
cmake_minimum_required(VERSION 3.25)

set(failures "")
set(out_file "${OUT}/bench-main-probe.json")

# expect_run(<name> EXIT <code> ARGS <args...> [SHOWS <regex>] [HIDES <regex>] [FILE_HIDES <regex>])
function(expect_run name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "EXIT;SHOWS;HIDES;FILE_HIDES" "ARGS")
  file(REMOVE "${out_file}")
  execute_process(COMMAND "${PROBE}" ${row_ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(wrong "")
  if(NOT "${code}" STREQUAL "${row_EXIT}")
    string(APPEND wrong " exited ${code}, not ${row_EXIT};")
  endif()
  if(row_SHOWS AND NOT output MATCHES "${row_SHOWS}")
    string(APPEND wrong " printed no '${row_SHOWS}';")
  endif()
  if(row_HIDES AND output MATCHES "${row_HIDES}")
    string(APPEND wrong " printed '${row_HIDES}';")
  endif()
  if(row_FILE_HIDES)
    file(READ "${out_file}" written)
    if(written MATCHES "${row_FILE_HIDES}")
      string(APPEND wrong " wrote '${row_FILE_HIDES}' to its file;")
    endif()
  endif()
  if(wrong)
    message("${name}:${wrong}\n${output}")
    set(failures "${failures} ${name}" PARENT_SCOPE)
  endif()
endfunction()

expect_run(measures EXIT 0 ARGS --benchmark_filter=Steady)
expect_run(an_error_fails EXIT 1 ARGS --benchmark_filter=Broken --benchmark_repetitions=3)
# The library leaves out the single runs, and so the broken one, when only aggregates are shown.
expect_run(an_error_fails_with_aggregates_only EXIT 1
           ARGS --benchmark_filter=Broken --benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
expect_run(an_error_in_the_file_alone_fails EXIT 1
           ARGS --benchmark_filter=Broken --benchmark_repetitions=3 --benchmark_display_aggregates_only=true
                --benchmark_out=${out_file})
expect_run(a_run_of_nothing_fails EXIT 1 ARGS --benchmark_filter=NoSuchBenchmark)
expect_run(a_list_of_nothing_passes EXIT 0 ARGS --benchmark_list_tests=true --benchmark_filter=NoSuchBenchmark)
# Asked for aggregates only, the display and the file still get only those.
expect_run(aggregates_only_are_shown EXIT 0
           ARGS --benchmark_filter=Steady --benchmark_repetitions=3 --benchmark_display_aggregates_only=true
           SHOWS "BM_Steady/iterations:1_mean" HIDES "BM_Steady/iterations:1 ")
expect_run(aggregates_only_are_written EXIT 0
           ARGS --benchmark_filter=Steady --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
                --benchmark_out=${out_file}
           SHOWS "BM_Steady/iterations:1_mean" HIDES "BM_Steady/iterations:1 " FILE_HIDES "\"run_type\": \"iteration\"")
# A single run has no aggregates, so it is shown.
expect_run(a_single_run_is_shown EXIT 0 ARGS --benchmark_filter=Steady --benchmark_report_aggregates_only=true
           SHOWS "BM_Steady/iterations:1 ")
file(REMOVE "${out_file}")

if(failures)
  message(FATAL_ERROR "Failed:${failures}")
endif()
