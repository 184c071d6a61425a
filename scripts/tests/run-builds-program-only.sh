#!/usr/bin/env bash
# ./run.sh builds what the program needs to start (the program, the libraries
# it links, the device plug-ins and the simulated instrument) and none of the
# tests, benchmarks or fuzz targets, which ./test.sh builds.
# $1: a configured build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
source "$root/scripts/setup.sh"

grep -q 'kx_build_program build' "$root/run.sh" || { echo "FAILED: run.sh does not build through kx_build_program"; exit 1; }

# Every command that building the targets from nothing would run.
commands=$(ninja -C "$build" -t commands "${KX_PROGRAM_TARGETS[@]}")
failures=0
for wanted in bin/korundex bin/Plugin/TW8400.so bin/Plugin/TW2200.so bin/kx-sim; do
  if ! grep -qE -- "-o ${wanted//./\\.}( |\$)" <<<"$commands"; then
    echo "FAILED: the program's build does not make $wanted"; failures=$((failures + 1))
  fi
done
extra=$(grep -oE '[A-Za-z0-9_]*(_tests|bench_[A-Za-z0-9_]+|fuzz_[A-Za-z0-9_]+)\.dir' <<<"$commands" | sort -u || true)
if [ -n "$extra" ]; then
  echo "FAILED: the program's build also compiles:"; echo "$extra"; failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "ok: run.sh builds the program, its plug-ins and the simulator only"
exit "$failures"
