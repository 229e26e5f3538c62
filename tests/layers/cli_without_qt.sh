#!/bin/sh
# orvasta-cli configured and built alone, as a packager ships it: nothing of Qt is looked for,
# found or linked.
#   sh cli_without_qt.sh SOURCE_DIR WORK_DIR [COMPILER_LAUNCHER]
set -eu
source=$1
work=$2
launcher=${3:-}
rm -rf "$work"
cmake -S "$source" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVASTA_GUI=OFF \
  -DBUILD_TESTING=OFF ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher} >/dev/null
cmake --build "$work" --target orvasta-cli >/dev/null
if grep -q '^Qt6' "$work/CMakeCache.txt"; then
  echo "cli_without_qt: the configure looked for Qt" >&2
  exit 1
fi
if command -v ldd >/dev/null && ldd "$work/cli/orvasta-cli" | grep -q -i qt; then
  echo "cli_without_qt: orvasta-cli links Qt" >&2
  exit 1
fi
"$work/cli/orvasta-cli" --volume 100 >/dev/null
echo "cli_without_qt: orvasta-cli built and ran without Qt"
