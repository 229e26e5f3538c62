#!/bin/sh
# The sources of what the Windows installer carries, for whoever passes it on:
#   sh scripts/windows-source.sh BUILD_DIR DEPS_DIR VERSION
# writes BUILD_DIR/OrvASTA-VERSION-source.tar.gz holding, under OrvASTA-VERSION-source/,
#   orvasta/          the program's sources at HEAD (git archive)
#   terceiros/        every third-party source file the libraries were built from, as
#                     verified by scripts/windows-deps.sh, with their SHA256SUMS
#   FONTES.txt        what is what (the same text the installed program carries)
set -eu

[ $# -eq 3 ] || { echo "usage: $0 BUILD_DIR DEPS_DIR VERSION" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
deps=$(cd "$2" && pwd)
version=$3
die() { echo "windows-source: $*" >&2; exit 1; }

[ -f "$deps/SHA256SUMS" ] && [ -d "$deps/sources" ] || die "$deps has no SHA256SUMS and sources/"
# What the sums name must be there and whole: a bundle that lacks one is no source offer.
(cd "$deps/sources" && sha256sum --quiet -c ../SHA256SUMS) || die "the sources in $deps do not match SHA256SUMS"
if [ -n "$(git -C "$here" status --porcelain --untracked-files=no)" ]; then
  echo "windows-source: note: the work tree has changes that are not committed; the bundle holds HEAD" >&2
fi

top=OrvASTA-$version-source
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT INT TERM
mkdir -p "$stage/$top/terceiros"
git -C "$here" archive --format=tar --prefix=orvasta/ HEAD | tar -C "$stage/$top" -xf -
while read -r _ name; do
  cp "$deps/sources/$name" "$stage/$top/terceiros/"
done <"$deps/SHA256SUMS"
cp "$deps/SHA256SUMS" "$stage/$top/terceiros/"
[ ! -f "$build/OrvASTA/FONTES.txt" ] || cp "$build/OrvASTA/FONTES.txt" "$stage/$top/"

# Fixed owner, order and dates (the commit's), so the same tree gives the same bundle.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}
out=$build/$top.tar.gz
(cd "$stage" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
  -cf - "$top") | gzip -n -9 >"$out.tmp"
mv "$out.tmp" "$out"
echo "$out: $(wc -c <"$out" | awk '{ printf "%.1f MiB", $1 / 1048576 }')"
