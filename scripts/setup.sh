# Sourced by test.sh and run.sh: installs what the build needs on Debian 12
# (only what is missing) and configures and builds one build folder.

KX_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libgl-dev            # Qt Widgets, Gui, PrintSupport
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core                 # fixed font so text extents are stable in tests
  locales                           # de_DE.UTF-8 for the decimal-comma tests
  libfftw3-dev                      # reference FFT of bench/fft.cpp only, never linked into the program
)

# Only for fuzzing (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes.
KX_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

kx_as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "need root to run: $*" >&2; return 1; fi
}

# kx_install_missing <package>...: installs those not installed yet.
kx_install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    kx_as_root apt-get update -qq
    kx_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

kx_install_packages() {
  kx_install_missing "${KX_PACKAGES[@]}"
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "generating locale de_DE.UTF-8"
    kx_as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | kx_as_root tee -a /etc/locale.gen >/dev/null
    kx_as_root locale-gen >/dev/null
  fi
}

# What ./run.sh needs to start: the program (with the libraries it links),
# its device plug-ins and the simulated instrument. Tests, benchmarks and fuzz
# targets are left to ./test.sh.
KX_PROGRAM_TARGETS=(korundex TW8400 TW2200 kx-sim)

# kx_build <build dir> [extra cmake args]
kx_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# kx_build_program <build dir>: configures and builds only KX_PROGRAM_TARGETS.
kx_build_program() {
  local dir=$1
  cmake -S . -B "$dir" -G Ninja >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target "${KX_PROGRAM_TARGETS[@]}"
}
