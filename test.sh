#!/usr/bin/env bash
# Builds everything and runs every test. --asan / --tsan build the sanitizer
# variants in build-asan/ and build-tsan/.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

dir=build
args=()
case "${1:-}" in
  --asan) dir=build-asan; args=(-DKX_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug) ;;
  --tsan) dir=build-tsan; args=(-DKX_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug) ;;
  "") ;;
  *) echo "usage: $0 [--asan|--tsan]" >&2; exit 2 ;;
esac

kx_install_packages
kx_build "$dir" "${args[@]}"

export QT_QPA_PLATFORM=offscreen
# The sanitizer builds are unoptimised and run the long block-cache checks
# ten times slower than a normal build: on a busy machine (load 30 on eight
# cores) they need longer than the usual time-out.
timeout=600
[ "$dir" != build ] && timeout=1800
run=(ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout "$timeout")
if [ "$dir" = build-tsan ]; then
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
  # ThreadSanitizer cannot map its shadow memory under high address randomisation.
  run=(setarch "$(uname -m)" -R "${run[@]}")
elif [ "$dir" = build-asan ]; then
  export ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
"${run[@]}"
