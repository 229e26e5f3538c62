#!/bin/sh
# The Windows build, cross-compiled on Debian:
#   sh scripts/windows-build.sh BUILD_DIR
# 1. the libraries, built once per machine (scripts/windows-deps.sh); 2. the program, the
# command line and the tests in BUILD_DIR/cmake; 3. the folder, the portable zip and the
# installer (scripts/windows-package.sh). Prints the libraries' folder on its last line.
# JOBS and CMAKE_FLAGS as for the other builds.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

echo "windows: [1/3] Qt, libpng and zlib for Windows (built once, then taken from the cache)" >&2
deps=$(JOBS=$jobs sh "$here/scripts/windows-deps.sh" | tail -n 1)
[ -f "$deps/complete" ] || { echo "windows: the libraries are not ready" >&2; exit 1; }

echo "windows: [2/3] orvasta.exe, orvasta-cli.exe and the tests" >&2
launcher=
command -v ccache >/dev/null 2>&1 && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# shellcheck disable=SC2086 # the flags are words
(cd "$here" && cmake --preset windows -B "$build/cmake" -DORVASTA_WINDOWS_PREFIX="$deps/prefix" \
  -DCMAKE_PREFIX_PATH="$deps/prefix" $launcher ${CMAKE_FLAGS:-} >/dev/null)
cmake --build "$build/cmake" -j "$jobs" >&2

echo "windows: [3/3] the folder, the portable zip and the installer" >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/cmake/CMakeCache.txt")
sh "$here/scripts/windows-package.sh" "$build" "$deps" "$version" >&2
echo "$deps"
