#!/usr/bin/env bash
# Builds one fuzz target as a libFuzzer binary (clang, ASan and UBSan) in
# build-fuzz/ and runs it on its corpus:
#   scripts/fuzz.sh <target> [seconds]      e.g. scripts/fuzz.sh smf 600
# Installs clang and its fuzzer runtime first when they are missing. Inputs
# that reach new code are kept in build-fuzz/corpus/<target>/, crashes in
# build-fuzz/crashes/<target>/; copy a crash into fuzz/corpus/<target>/ with a
# name that says what it is, so the replay test keeps it once it is fixed.
# The build uses all cores; CMAKE_BUILD_PARALLEL_LEVEL=<n> uses fewer.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=$(for f in fuzz/*.cpp; do n=$(basename "$f" .cpp); [ "$n" = replay_main ] || printf '%s ' "$n"; done)
target=${1:-}
seconds=${2:-60}
if [ -z "$target" ] || [ ! -f "fuzz/$target.cpp" ] || [ "$target" = replay_main ] ||
  ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 <target> [seconds]   targets: $targets" >&2
  exit 2
fi

source scripts/setup.sh
kx_install_packages
kx_install_missing "${KX_FUZZ_PACKAGES[@]}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKX_FUZZ=ON >/dev/null
cmake --build build-fuzz --target "fuzz_$target"

mkdir -p "build-fuzz/corpus/$target" "build-fuzz/crashes/$target"
# Leaks of libraries that are not ours (scripts/lsan.supp); windows draw offscreen.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="build-fuzz/crashes/$target/" "build-fuzz/corpus/$target" "fuzz/corpus/$target"
