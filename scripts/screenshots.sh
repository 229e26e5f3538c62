#!/bin/sh
# Makes the README's pictures: the tabs of the real window on an Xvfb display, the pages of the
# report it prints and the first page of the measurement report, through pdftoppm.
#   sh scripts/screenshots.sh BUILD_DIR OUTPUT_DIR
set -eu
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR OUTPUT_DIR}" && pwd)
mkdir -p "${2:?usage: screenshots.sh BUILD_DIR OUTPUT_DIR}"
out=$(cd "$2" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# From assets/, as make run starts it, so both logos are read; on a screen with room for the
# window's 1000 × 700 and a frame.
(cd "$repo/assets" && QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
  sh "$repo/scripts/with-xvfb.sh" -s 1280x800 "$build/tools/screenshots" "$out")
# relatorio-1.png, relatorio-2.png, ...: every page.
rm -f "$out"/relatorio-*.png
pdftoppm -png -r 70 "$work/home/Documents/Orvasta/OrvASTA.pdf" "$out/relatorio"
# The measurement report's first page.
rm -f "$out"/relatorio-medicao*.png
pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$work/home/Documents/Orvasta/OrvASTA-medicao.pdf" \
  "$out/relatorio-medicao"
ls "$out"
