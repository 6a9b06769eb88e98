#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one of them for the given number of seconds, starting
# from its seed corpus. A finding is written to build/fuzz/findings/; add it to the target's
# corpus (tests/fuzz/corpus/TARGET/) once mended, so that every test run replays it.
#
#   scripts/fuzz.sh TARGET SECONDS       e.g. scripts/fuzz.sh load_xml 60
#   scripts/fuzz.sh --list
set -euo pipefail
cd "$(dirname "$0")/.."

targets() { ls tests/fuzz/*_fuzz.cpp | sed 's|.*/||; s|_fuzz\.cpp$||'; }
if [ "${1:-}" = "--list" ]; then
  targets
  exit 0
fi
if [ $# -ne 2 ] || ! targets | grep -qx "$1" || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS   (targets: $(targets | tr '\n' ' '))" >&2
  exit 2
fi
target=$1
seconds=$2

./scripts/ensure-deps.sh fuzz

build=build/fuzz
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK7140_FUZZ=ON \
         -DK7140_TESTS=OFF -DK7140_BENCH=OFF &&
       cmake --build "$build" -j "$(nproc)" --target "fuzz_$target"; } >"$log" 2>&1; then
  cat "$log"
  echo "fuzz: the build failed" >&2
  exit 1
fi

# New inputs go to a working corpus beside the build; the seeds stay as they are.
work="$build/corpus/$target"
findings="$build/findings"
mkdir -p "$work" "$findings"
export K7140_REGISTRY="$PWD/$build/registry-$target"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=25 \
  -artifact_prefix="$findings/$target-" -print_final_stats=1 "$work" "tests/fuzz/corpus/$target"
