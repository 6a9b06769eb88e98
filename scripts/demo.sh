#!/usr/bin/env bash
# Builds the DTM and runs the stand-in frame against the simulated transmitter.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/ensure-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DK7140_TESTS=OFF -DK7140_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# The demo keeps its registry apart from any other use of the module.
export K7140_REGISTRY="${K7140_REGISTRY:-$PWD/$build/demo-registry}"
exec "$build/k7140_frame_cli" "$@"
