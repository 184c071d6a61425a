#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korundex from the build tree.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
kx_install_packages
kx_build build
exec build/bin/korundex "$@"
