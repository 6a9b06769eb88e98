#!/usr/bin/env bash
# Builds everything with clang++ 14 under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs all tests, among them every benchmark program once at its smoke sizes (label bench: a
# crash, a sanitizer's report or a benchmark's error fails it, its times decide nothing); while
# they run, builds the code again with g++ under ThreadSanitizer, with the tests of threads,
# apartments, the communication and the DTM's life, and runs those again. Both compilers build with warnings
# as errors (clang every test, g++ the tests it runs), so a change that breaks either fails the run.
# g++ builds here only without optimisation: an optimised g++ build (RelWithDebInfo, Release) is
# checked for no folder, neither src/ and frame/ nor any test folder nor bench/, since compiling
# them at -O2 takes minutes the run does not have.
#
# Arguments pick a set of tests (ctest's -R, -L, -E ...); the set then runs in the first build
# only. K7140_REPEAT=N runs each test again until it fails, at most N times in all. So a set can
# be run many times on a loaded machine:
#   K7140_REPEAT=20 taskset -c 0,1 ./scripts/test.sh -L '^platform$'
# and the benchmark programs alone: ./scripts/test.sh -L '^bench$'
set -euo pipefail
cd "$(dirname "$0")/.."

selection=("$@")
repeat=()
if [ -n "${K7140_REPEAT:-}" ]; then
  repeat=(--repeat "until-fail:$K7140_REPEAT")
fi

./scripts/ensure-deps.sh clang

jobs=$(nproc)
# Many tests wait on the simulated device, the frame's loop or a worker for a good part of their
# time: half as many test processes again as cores keep the cores busy.
test_jobs=$((jobs + jobs / 2))
# A compiler cache, where the machine has one, makes a second run cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Any leak, undefined behaviour or data race fails the run.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# Runs the tests of one build (further arguments pick them, e.g. -L label). A test program runs
# its tests in groups, one process a group (tests/discover_test_groups.cmake): a failing test is
# named in its group's output, and runs alone as the program with --gtest_filter=Suite.Test.
# ctest's names are the groups' (a suite's name, "Suite#2", or Suite.Test for a group of one), so
# a selection by a test's own name can match nothing: the run then fails rather than passing
# with no test run.
# LeakSanitizer's own tracer can crash ("Tracer caught signal") while it scans a test program's
# memory at exit, after its tests passed; when that is what failed, the failed groups run once
# more, and the log says so.
run_tests() {
  local build=$1
  shift
  local log="$build/ctest-output.log"
  local status
  set +e
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$test_jobs" --timeout 300 "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -eq 0 ]; then
    return 0
  fi
  if ! grep -q "Tracer caught signal" "$log"; then
    return "$status"
  fi
  echo "== LeakSanitizer's tracer crashed at a test program's exit: the failed tests run once more"
  ctest --test-dir "$build" --output-on-failure --rerun-failed --timeout 300 "$@"
}

echo "== Everything built with clang++ 14; tests under AddressSanitizer and UndefinedBehaviorSanitizer"
build=build/asan-clang
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
      -DK7140_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
if [ ${#selection[@]} -gt 0 ]; then
  run_tests "$build" "${repeat[@]}" "${selection[@]}"
  exit 0
fi

# The test folders run again under ThreadSanitizer; the benchmarks and the other test folders,
# which the clang build has built, are left out here to keep the run short. This build takes no
# precompiled headers, so that each source is seen to include what it uses.
# It is built while the clang build's tests run, to take the cores they leave idle while they wait
# on the simulated device, the frame's loop and workers (little on two cores, where the tests run
# half as many processes again as cores; more where many cores wait on the last long tests). It runs at the tests' priority: a lower one would starve it on a busy machine, where the
# rest of the build after the tests would then crawl. Its output is shown when it is done.
tsan_folders=(platform dtm comm integration)
tsan_build=build/tsan-gcc
tsan_build_log="$tsan_build.log"
cmake -S . -B "$tsan_build" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug \
      -DK7140_TSAN=ON -DK7140_BENCH=OFF -DK7140_PRECOMPILED_HEADERS=OFF "-DK7140_TEST_FOLDERS=$(IFS=';'; echo "${tsan_folders[*]}")" \
      "${launcher[@]}" >/dev/null
# Ninja is the one the build was configured with, which need not be the first on PATH.
ninja=$(sed -n 's/^CMAKE_MAKE_PROGRAM:[A-Z]*=//p' "$tsan_build/CMakeCache.txt")
"$ninja" -C "$tsan_build" -j "$jobs" >"$tsan_build_log" 2>&1 &
tsan_build_pid=$!
# A run that stops early stops the build: ninja stops the compilers it started, and waiting for
# it leaves none running after the run.
trap 'kill "$tsan_build_pid" 2>/dev/null || true; wait "$tsan_build_pid" 2>/dev/null || true' EXIT

run_tests "$build" "${repeat[@]}"

echo "== The code and the tests of ${tsan_folders[*]} built with g++ beside those tests; run again under ThreadSanitizer"
set +e
wait "$tsan_build_pid"
status=$?
set -e
trap - EXIT
cat "$tsan_build_log"
if [ "$status" -ne 0 ]; then
  echo "== The ThreadSanitizer build failed"
  exit "$status"
fi
run_tests "$tsan_build" "${repeat[@]}" -L "^($(IFS='|'; echo "${tsan_folders[*]}"))\$"
