#!/usr/bin/env bash
# Builds the DTM and runs the stand-in frame against the simulated transmitter.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/ensure-deps.sh

build=build/release
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DK7140_TESTS=OFF -DK7140_BENCH=OFF &&
       cmake --build "$build" -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  echo "demo: the build failed" >&2
  exit 1
fi

# The demo keeps its registry apart from any other use of the module.
export K7140_REGISTRY="${K7140_REGISTRY:-$PWD/$build/demo-registry}"
"$build/k7140_frame_cli" "$@"
