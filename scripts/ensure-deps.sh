#!/usr/bin/env bash
# Installs, through apt-get and only when missing, what building and testing needs (with the
# argument "clang", clang++ 14 and its sanitizer runtimes for the tests' clang build; with
# "fuzz", that and libFuzzer for the fuzz build).
set -euo pipefail

# lld links the large test programs in a fraction of the default linker's time.
packages=(g++ cmake ninja-build pkg-config lld libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev)
# The clang builds (the tests' sanitizer build, scripts/fuzz.sh) need clang and its runtimes.
case "${1:-}" in
  clang | fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
