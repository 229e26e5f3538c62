#!/bin/sh
# Makes the README's pictures: the three tabs of the real window on an Xvfb display, and the
# first page of the report it prints, through pdftoppm.
#   sh scripts/screenshots.sh BUILD_DIR OUTPUT_DIR
set -eu
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR OUTPUT_DIR}" && pwd)
mkdir -p "${2:?usage: screenshots.sh BUILD_DIR OUTPUT_DIR}"
out=$(cd "$2" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)

# A display number nobody uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1000x700x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.5
done

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# From assets/, as make run starts it, so both logos are read.
(cd "$repo/assets" && DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" "$build/tools/screenshots" "$out")
# relatorio-1.png, relatorio-2.png, ...: every page.
rm -f "$out"/relatorio-*.png
pdftoppm -png -r 70 "$work/home/Documents/Orvasta/OrvASTA.pdf" "$out/relatorio"
ls "$out"
