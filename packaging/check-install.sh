#!/bin/sh
# Installs a build tree into a temporary prefix and checks what a desktop and a packager find:
#   sh check-install.sh BUILD_DIR APP_ID IMAGE_DIR
set -eu
build=$1
app_id=$2
image_dir=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT INT TERM
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/orvasta bin/orvasta-cli share/man/man1/orvasta-cli.1 share/orvasta/logo2.png \
  share/orvasta/logo2@2x.png share/orvasta/orvasta.png \
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$app_id.svg" share/man/man1/orvasta.1 \
  share/doc/orvasta/copyright; do
  [ -s "$prefix/$f" ] || fail "missing $f"
done
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  [ -s "$icon" ] || { fail "missing the ${size} px icon"; continue; }
  # A PNG's width and height stand at bytes 16 to 23 of its header.
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ printf "%d %d", $3 * 256 + $4, $7 * 256 + $8 }')
  [ "$dims" = "$size $size" ] || fail "the ${size} px icon is $dims"
done
[ -x "$prefix/bin/orvasta" ] || fail "bin/orvasta is not executable"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the SVG icon is not an SVG"

desktop="$prefix/share/applications/$app_id.desktop"
grep -qx "Path=$image_dir" "$desktop" || fail "the desktop entry's Path is not $image_dir"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's Icon is not $app_id"
grep -qx "Exec=orvasta %f" "$desktop" || fail "the desktop entry does not start orvasta with a file"
# Offered under "Abrir com" for loggers' records, never made their default application.
grep -qx "MimeType=text/csv;text/plain;" "$desktop" ||
  fail "the desktop entry does not declare text/csv and text/plain"
if [ -n "$(find "$prefix" -name '*mimeapps.list' -print)" ]; then
  fail "a mimeapps.list is installed: the program would be made a default application"
fi
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli refused the metainfo"
if command -v man >/dev/null 2>&1; then
  man -l "$prefix/share/man/man1/orvasta.1" >/dev/null 2>&1 || fail "the manual page does not format"
fi

# Every installed file is one of these, so a packager sees nothing unexpected.
unexpected=$(cd "$prefix" && find . -type f | sed 's|^\./||' |
  grep -v -e '^bin/' -e '^share/orvasta/' -e '^share/applications/' -e '^share/icons/hicolor/' \
    -e '^share/metainfo/' -e '^share/man/man1/' -e '^share/doc/orvasta/' || true)
[ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"

[ "$failed" -eq 0 ] && echo "the installed tree is complete and both validators accept it"
exit "$failed"
