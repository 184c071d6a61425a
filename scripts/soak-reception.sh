#!/usr/bin/env bash
# Runs the reception against the simulated instrument under N seeded random
# schedules of faults (both families, 1-4 units, 10 ms to 2 s), on a virtual
# clock, and checks every run:
#   scripts/soak-reception.sh N [first seed] [--verbose]
# Every schedule that broke an invariant is printed with its failures (keep
# it as a named case of the reception's simulation tests); the last line
# gives the instrument-minutes simulated and the rate. Schedules run on all
# cores, in slices of consecutive seeds. KX_RECEPTION_TRACE=1 with one seed
# prints every step of the line and the core's log.
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-}
first=${2:-1}
if ! [[ "$count" =~ ^[1-9][0-9]*$ ]] || ! [[ "$first" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 <schedules> [first seed] [--verbose]" >&2
  exit 2
fi
verbose=()
for a in "$@"; do [ "$a" = --verbose ] && verbose=(--verbose); done

source scripts/setup.sh
kx_install_packages
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target kx-soak-reception >/dev/null

jobs=$(nproc)
slice=$(( (count + jobs - 1) / jobs ))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pids=()
for ((j = 0; j < jobs; ++j)); do
  from=$((first + j * slice))
  n=$((count - j * slice)); ((n > slice)) && n=$slice
  ((n <= 0)) && break
  build/bin/kx-soak-reception "$n" "$from" "${verbose[@]}" >"$out/$j" 2>&1 &
  pids+=($!)
done
rc=0
for p in "${pids[@]}"; do wait "$p" || rc=1; done
# The schedules that failed, then the sum of the slices' last lines.
grep -hv '^[0-9]* schedules (seeds' "$out"/* || true
grep -h '^[0-9]* schedules (seeds' "$out"/* | awk '
  { n += $1; f += $5; m += $7; s += $9; w = ($12 > w ? $12 : w) }
  END { printf "%d schedules, %d failed; %.0f instrument-minutes, %d samples, in %.1f s on %d cores: %.0f instrument-minutes a minute\n",
        n, f, m, s, w, NR, (w > 0 ? m / (w / 60) : 0) }'
exit $rc
