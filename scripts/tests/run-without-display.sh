#!/usr/bin/env bash
# ./run.sh without a display says so at once, with how to run it, and ends
# with a non-zero code before installing or building anything; with a display
# (or a platform that needs none) it goes on to install and build.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
# Stand-ins for every tool run.sh would install or build with: each notes
# that it was called and fails, so nothing is installed or built here.
for tool in dpkg-query apt-get sudo cmake ninja locale locale-gen; do
  printf '#!/bin/sh\necho %s >> "%s/called"\nexit 1\n' "$tool" "$stubs" > "$stubs/$tool"
  chmod +x "$stubs/$tool"
done

failures=0
check() { # what, condition
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# $1: environment assignments for run.sh (DISPLAY, WAYLAND_DISPLAY and
# QT_QPA_PLATFORM are unset first).
run() {
  rm -f "$stubs/called"
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$stubs:$PATH" $1 \
    timeout 60 bash "$root/run.sh" 2>&1)
  code=$?
}

for platform in "" "QT_QPA_PLATFORM=xcb"; do
  run "$platform"
  check "no display ($platform): non-zero exit" '[ "$code" -ne 0 ] && [ "$code" -ne 124 ]'
  check "no display ($platform): says there is no display" '[[ "$output" == *"no display"* ]]'
  check "no display ($platform): says how to run it" '[[ "$output" == *"xvfb-run -a"*"./run.sh"* ]]'
  check "no display ($platform): nothing installed or built" '[ ! -e "$stubs/called" ]'
done

for setting in "DISPLAY=:99" "WAYLAND_DISPLAY=wayland-1" "QT_QPA_PLATFORM=offscreen"; do
  run "$setting"
  check "$setting: goes on to install and build" '[ -e "$stubs/called" ]'
  check "$setting: no complaint about the display" '[[ "$output" != *"no display"* ]]'
done

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
