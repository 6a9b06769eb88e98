#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs all tests,
# then runs the tests of threads, apartments, the communication and the DTM's life again under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/ensure-deps.sh

jobs=$(nproc)

# Any leak, undefined behaviour or data race fails the run.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
build=build/sanitize
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK7140_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

echo "== Threads, apartments and the DTM's life under ThreadSanitizer"
build=build/tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK7140_TSAN=ON -DK7140_BENCH=OFF \
      "-DK7140_TEST_FOLDERS=platform;dtm;comm;integration" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
