#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korundex from the build tree.
set -euo pipefail
cd "$(dirname "$0")"

# Korundex is a windowed program: without a display there is nothing to show
# it on, so say so at once instead of after minutes of installing and building.
kx_has_display() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then return 0; fi
  case "${QT_QPA_PLATFORM:-}" in
    "" | xcb* | wayland*) return 1 ;;
    *) return 0 ;; # offscreen, vnc, linuxfb, eglfs: no display server needed
  esac
}
if ! kx_has_display; then
  cat >&2 <<'TEXT'
run.sh: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so
Korundex has nowhere to show its windows. Start it from a desktop session, or
under a virtual display (Debian package xvfb):
  xvfb-run -a -s "-screen 0 1600x1000x24" ./run.sh
TEXT
  exit 2
fi

source scripts/setup.sh
kx_install_packages
kx_build build
exec build/bin/korundex "$@"
