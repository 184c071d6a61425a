#!/usr/bin/env bash
# A configure with nothing changed leaves the build with nothing to do: run.sh
# and test.sh configure before every build, and a library that holds no code
# yet must not be rebuilt (and everything linking it re-linked) each time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/empty" "$work/src/prog"
cat > "$work/src/CMakeLists.txt" <<TEXT
cmake_minimum_required(VERSION 3.25)
project(reconfigure CXX)
include($root/cmake/Korundex.cmake)
add_subdirectory(empty)
add_subdirectory(prog)
TEXT
echo 'kx_library(NAME empty TYPE SHARED)' > "$work/src/empty/CMakeLists.txt"
echo 'add_executable(prog main.cpp)
target_link_libraries(prog PRIVATE empty)' > "$work/src/prog/CMakeLists.txt"
echo 'int main() { return 0; }' > "$work/src/prog/main.cpp"

cmake -S "$work/src" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" >/dev/null
sleep 1.1 # a rewritten file would get a later time stamp than the build's outputs
cmake -S "$work/src" -B "$work/build" -G Ninja >/dev/null
built=$(cmake --build "$work/build")
if grep -qE 'Building|Linking' <<<"$built"; then
  echo "FAILED: a second configure builds again:"
  echo "$built"
  exit 1
fi
echo "ok: a second configure builds nothing"
