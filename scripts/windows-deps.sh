#!/bin/sh
# Cross-builds what the Windows build links, from Debian's own source packages: zlib and libpng
# (static, for the report's PNG) and Qt base + Qt Charts 6.4.2 (shared). Built once per machine
# into a cache folder keyed by the exact sources, the toolchain and this script's flags; built in
# a temporary folder and moved into place only when complete, under a lock.
#   sh scripts/windows-deps.sh           prints the ready folder on its last line
# ORVASTA_CACHE        the cache (default ~/.cache/orvasta)
# ORVASTA_SOURCES_DIR  a folder holding the source files, for mirrors that lack some of them
# JOBS                 parallel compile jobs (default: all cores)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cache=${ORVASTA_CACHE:-${HOME:?HOME is not set}/.cache/orvasta}
toolchain=$here/packaging/windows/mingw-w64.cmake
triplet=x86_64-w64-mingw32

say() { echo "windows-deps: $*" >&2; }
die() { say "$*"; exit 1; }
# Runs a step with its output in LOG; on failure the errors are shown and the log is kept.
logged() {
  log=$1 what=$2
  shift 2
  "$@" >"$log" 2>&1 && return 0
  cp "$log" "$cache/windows-failed.log"
  grep -E 'error|Error|FAILED' "$log" | head -n 20 >&2 || true
  tail -n 15 "$log" >&2
  die "$what failed; the whole log is $cache/windows-failed.log"
}

# Every source file the build may use, with the SHA-256 it must have. Qt Charts comes either as
# Debian's source package (orig + debian) or, where the mirror lacks that, as the git archive of
# Qt's v6.4.2 tag (the same sources, another tarball).
known_sums='
4f14b89a9463a540fd84a6718b8519a2297119b454ef547721015a9e9019ae9e qt6-base_6.4.2+dfsg.orig.tar.xz
d1a2621b1acb1606db7274ccdb96654564cea04af836c5b86da94e150714d16c qt6-base_6.4.2+dfsg-10.debian.tar.xz
1b4b5c8610a553d4211fa81e268b1a3b0a6339ae5444fdb7e60d7616da651970 qt6-base_6.4.2+dfsg-10.dsc
a1a7c0e08c8870cf97d1c3a2eb3f37681aaed00a63b5b2f70bdf2da878d0a9aa qt6-charts_6.4.2.orig.tar.xz
ec2d589bd63afc73f6bfaa9fe9ee24982d23d41eedd0f81f7531c5ee552deb77 qt6-charts_6.4.2-3.debian.tar.xz
42bef5f5510078ac347a63587ff3404482689cd65b9a0e19ed2e0374bfae9e77 qt6-charts_6.4.2-3.dsc
6c1ca984d3c8b703d56c9bd2a9c6248bb1ac45bf1f047dfa5c4ded36171ff39b qtcharts-everywhere-src-6.4.2.tar.xz
a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441 libpng1.6_1.6.39.orig.tar.gz
ab14906eda9fddf14cbb1e589b9ba7439c22e233dc3c5e3cf9356c9625565a82 libpng1.6_1.6.39-2+deb12u5.debian.tar.xz
7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188 libpng1.6_1.6.39-2+deb12u5.dsc
71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1 zlib_1.2.13.dfsg.orig.tar.bz2
f66cf3d4f2d7defcd4d1fd1fb0a11ee39f1e01b42ec7d059c9dc5c1695133c44 zlib_1.2.13.dfsg-1.debian.tar.xz
3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8 zlib_1.2.13.dfsg-1.dsc
'

# Qt base: the modules and plugins the program and its tests use, Qt's bundled libraries, no
# OpenGL (the chart draws with the raster engine). Debian's tarball drops src/3rdparty/wintab.
qtbase_flags='-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
 -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DFEATURE_pkg_config=OFF -DFEATURE_tabletevent=OFF
 -DINPUT_opengl=no -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
 -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
 -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_zstd=OFF
 -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
 -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
 -DFEATURE_system_doubleconversion=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
 -DQT_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Release'

for tool in $triplet-g++-posix $triplet-gcc-posix $triplet-objdump cmake ninja sha256sum flock; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (make windows installs it)"
done

# The build steps below, by version: raise it whenever a step changes what gets built (its
# flags are part of the key by themselves).
recipe=1
zlib_cflags="-O2 -Wall"
png_flags="-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF"
charts_flags="-DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF"

# The key: the sources, the recipe and its flags, the toolchain file and the tools' versions.
key=$({
  echo "$known_sums"
  echo "recipe $recipe"
  echo "$zlib_cflags"
  echo "$png_flags"
  echo "$qtbase_flags"
  echo "$charts_flags"
  cat "$toolchain"
  $triplet-g++-posix --version
  $triplet-objdump --version | head -n 1
  cmake --version | head -n 1
  dpkg-query -W -f='${Package} ${Version}\n' mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix \
    qt6-base-dev-tools 2>/dev/null || true
} | sha256sum | cut -c1-16)
ready=$cache/windows-$key
if [ -f "$ready/complete" ]; then
  echo "$ready"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/windows.lock"
if ! flock -n 9; then
  say "another build of the Windows libraries is running; waiting for it"
  flock 9
fi
if [ -f "$ready/complete" ]; then
  echo "$ready"
  exit 0
fi
# Leftovers of builds that were stopped: nobody else holds the lock, so they are no one's.
rm -rf "$cache"/windows-*.tmp.*
work=$(mktemp -d "$cache/windows-$key.tmp.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/sources" "$work/unpack" "$work/build" "$work/out/prefix" "$work/out/licenses"
prefix=$work/out/prefix

# --- sources -------------------------------------------------------------------------------
verify() {  # FILE: checks it against the known SHA-256 of its name
  name=$(basename "$1")
  want=$(echo "$known_sums" | awk -v n="$name" '$2 == n { print $1 }')
  [ -n "$want" ] || die "$name is not a known source file"
  got=$(sha256sum "$1" | cut -d' ' -f1)
  [ "$got" = "$want" ] || die "$name has SHA-256 $got, expected $want: refusing it"
}

dsc_files() {  # DSC: the files it lists
  awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $3 }' "$1"
}

# Fetches Debian's source package PACKAGE=VERSION (its .dsc is DSC) into the sources folder:
# apt-get source first, then ORVASTA_SOURCES_DIR. Gives status 1 when neither has it whole.
fetch_debian() {
  package=$1 version=$2 dsc=$3
  if (cd "$work/sources" && apt-get source --download-only -qq "$package=$version") \
    >/dev/null 2>&1 && [ -f "$work/sources/$dsc" ]; then
    whole=yes
    for f in $(dsc_files "$work/sources/$dsc"); do [ -f "$work/sources/$f" ] || whole=no; done
    if [ "$whole" = yes ]; then
      say "$package $version from the package mirror"
      return 0
    fi
  fi
  dir=${ORVASTA_SOURCES_DIR:-}
  [ -n "$dir" ] && [ -f "$dir/$dsc" ] || return 1
  for f in $(dsc_files "$dir/$dsc"); do [ -f "$dir/$f" ] || return 1; done
  cp "$dir/$dsc" "$work/sources/"
  for f in $(dsc_files "$dir/$dsc"); do cp "$dir/$f" "$work/sources/"; done
  say "$package $version from $dir"
}

unpack_debian() {  # DSC FOLDER: verified, then unpacked with Debian's patches applied
  verify "$work/sources/$1"
  for f in $(dsc_files "$work/sources/$1"); do verify "$work/sources/$f"; done
  dpkg-source --no-check -x "$work/sources/$1" "$work/unpack/$2" >"$work/unpack/$2.log" 2>&1 ||
    { cat "$work/unpack/$2.log" >&2; die "$1 did not unpack"; }
}

missing_hint="Set ORVASTA_SOURCES_DIR to a folder holding the Debian source package files"

say "[1/5] sources"
command -v dpkg-source >/dev/null 2>&1 || die "dpkg-source is missing (package dpkg-dev)"
fetch_debian zlib 1:1.2.13.dfsg-1 zlib_1.2.13.dfsg-1.dsc ||
  die "zlib 1:1.2.13.dfsg-1 is in neither the package mirror nor ORVASTA_SOURCES_DIR. $missing_hint"
fetch_debian libpng1.6 1.6.39-2+deb12u5 libpng1.6_1.6.39-2+deb12u5.dsc ||
  die "libpng1.6 1.6.39-2+deb12u5 is in neither the package mirror nor ORVASTA_SOURCES_DIR. $missing_hint"
fetch_debian qt6-base 6.4.2+dfsg-10 qt6-base_6.4.2+dfsg-10.dsc ||
  die "qt6-base 6.4.2+dfsg-10 is in neither the package mirror nor ORVASTA_SOURCES_DIR. $missing_hint"
unpack_debian zlib_1.2.13.dfsg-1.dsc zlib
unpack_debian libpng1.6_1.6.39-2+deb12u5.dsc libpng
unpack_debian qt6-base_6.4.2+dfsg-10.dsc qtbase
if fetch_debian qt6-charts 6.4.2-3 qt6-charts_6.4.2-3.dsc; then
  unpack_debian qt6-charts_6.4.2-3.dsc qtcharts
else
  charts=${ORVASTA_SOURCES_DIR:-}/qtcharts-everywhere-src-6.4.2.tar.xz
  [ -f "$charts" ] || die "qt6-charts 6.4.2-3 is not in the package mirror and" \
    "ORVASTA_SOURCES_DIR has no qtcharts-everywhere-src-6.4.2.tar.xz (git archive of v6.4.2)"
  cp "$charts" "$work/sources/"
  verify "$work/sources/qtcharts-everywhere-src-6.4.2.tar.xz"
  say "qtcharts 6.4.2 (the v6.4.2 tag) from ${ORVASTA_SOURCES_DIR}"
  tar -C "$work/unpack" -xJf "$work/sources/qtcharts-everywhere-src-6.4.2.tar.xz"
  mv "$work/unpack/qtcharts-everywhere-src-6.4.2" "$work/unpack/qtcharts"
fi
(cd "$work/sources" && sha256sum -- *) >"$work/out/SHA256SUMS"

# --- zlib and libpng, static ---------------------------------------------------------------
say "[2/5] zlib 1.2.13"
# Debian's tarball has neither win32/ (its makefile, the DLL's resource) nor a configure that
# accepts MinGW: the static library is compiled from its sources directly.
(cd "$work/unpack/zlib" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite \
  infback inffast inflate inftrees trees uncompr zutil; do
  # shellcheck disable=SC2086 # the flags are words
  $triplet-gcc-posix $zlib_cflags -c "$c.c" -o "$c.o" || exit 1
done && $triplet-gcc-ar-posix rcs libz.a ./*.o)
mkdir -p "$prefix/include" "$prefix/lib"
cp "$work/unpack/zlib/zlib.h" "$work/unpack/zlib/zconf.h" "$prefix/include/"
cp "$work/unpack/zlib/libz.a" "$prefix/lib/"

say "[3/5] libpng 1.6.39"
cmake -S "$work/unpack/libpng" -B "$work/build/libpng" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVASTA_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  $png_flags -DSKIP_INSTALL_PROGRAMS=ON \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" >/dev/null
cmake --build "$work/build/libpng" -j "$jobs" >/dev/null
cmake --install "$work/build/libpng" >/dev/null

say "[4/5] Qt base 6.4.2 (the longest step: about 6 minutes on 10 cores, 26 on 2)"
# shellcheck disable=SC2086 # the flags are words
cmake -S "$work/unpack/qtbase" -B "$work/build/qtbase" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVASTA_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_INSTALL_PREFIX="$prefix" $qtbase_flags >"$work/build/qtbase-configure.log" 2>&1 ||
  { tail -n 40 "$work/build/qtbase-configure.log" >&2; die "Qt base did not configure"; }
logged "$work/build/qtbase-build.log" "Qt base's build" cmake --build "$work/build/qtbase" -j "$jobs"
cmake --install "$work/build/qtbase" >/dev/null

say "[5/5] Qt Charts 6.4.2"
cmake -S "$work/unpack/qtcharts" -B "$work/build/qtcharts" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVASTA_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DQt6_DIR="$prefix/lib/cmake/Qt6" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" $charts_flags >"$work/build/qtcharts-configure.log" 2>&1 ||
  { tail -n 40 "$work/build/qtcharts-configure.log" >&2; die "Qt Charts did not configure"; }
logged "$work/build/qtcharts-build.log" "Qt Charts' build" \
  cmake --build "$work/build/qtcharts" -j "$jobs"
cmake --install "$work/build/qtcharts" >/dev/null

# The notices that travel with the binaries.
lic=$work/out/licenses
cp -r "$work/unpack/qtbase/LICENSES" "$lic/qtbase"
cp -r "$work/unpack/qtcharts/LICENSES" "$lic/qtcharts"
cp "$work/unpack/libpng/LICENSE" "$lic/libpng-LICENSE.txt"
sed -n '/Copyright (C)/,/^\*\//p' "$work/unpack/zlib/zlib.h" >"$lic/zlib-LICENSE.txt"
for doc in mingw-w64-common gcc-mingw-w64-base; do
  [ -f "/usr/share/doc/$doc/copyright" ] && cp "/usr/share/doc/$doc/copyright" "$lic/$doc-copyright.txt"
done
mv "$work/sources" "$work/out/sources"

# In place, whole, or not at all.
rm -rf "$ready"
mv "$work/out" "$ready"
touch "$ready/complete"
say "ready in $ready"
echo "$ready"
