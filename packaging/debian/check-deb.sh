#!/bin/sh
# Checks the Debian package that make package has built, as Debian would:
#   sh packaging/debian/check-deb.sh BUILD_DIR
# lintian finds no error and no warning (its overrides, packaging/debian/lintian-overrides,
# shown; skipped, saying so, where lintian is not installed: sh scripts/setup.sh package
# installs it); the package's version is the project's, release number included, and the
# changelog's entry names it and the project's release date, its day of the week included.
set -eu
build=${1:?usage: check-deb.sh BUILD_DIR}
config=$build/CPackConfig.cmake
value() { sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$config"; }
version=$(value CPACK_PACKAGE_VERSION)-$(value CPACK_DEBIAN_PACKAGE_RELEASE)
deb=$build/orvasta_${version}_amd64.deb
[ -f "$deb" ] || { echo "check-deb: FAIL: no $deb" >&2; exit 1; }
fail() { echo "check-deb: FAIL: $*" >&2; exit 1; }

project=$(dirname "$0")/../../CMakeLists.txt
# The version as the project states it: major.minor.release.
stated=$(sed -n 's/^  VERSION \([^ ]*\)$/\1/p' "$project")
echo "$stated" | grep -Eqx '[0-9]+\.[0-9]+\.[0-9]+' ||
  fail "the project's version '$stated' is not major.minor.release"
[ "$version" = "$stated-$(value CPACK_DEBIAN_PACKAGE_RELEASE)" ] ||
  fail "the package is $version, the project $stated"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's control names another version"
echo "check-deb: the package is version $version"

# The changelog, read back by dpkg's own parser; the date written out by date(1), not by the
# build.
release=$(sed -n 's/^set(ORVASTA_RELEASE_DATE "\(.*\)")$/\1/p' "$project")
[ -n "$release" ] || fail "no ORVASTA_RELEASE_DATE in the project"
changelog=$(mktemp)
trap 'rm -f "$changelog"' EXIT
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/orvasta/changelog.Debian.gz |
  gzip -dc >"$changelog" || fail "the package has no usr/share/doc/orvasta/changelog.Debian.gz"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
  fail "the changelog's version is not $version"
dated=$(dpkg-parsechangelog -l "$changelog" -S Date)
[ "$dated" = "$(LC_ALL=C date -u -R -d "$release 00:00")" ] ||
  fail "the changelog's date ($dated) is not $release"
echo "check-deb: the changelog names $version of $release"

if ! command -v lintian >/dev/null 2>&1; then
  echo "check-deb: lintian is not installed, so the package is not linted" \
    "(sh scripts/setup.sh package installs it)"
  exit 0
fi
report=$(lintian --tag-display-limit 0 --show-overrides "$deb" 2>&1 |
  grep -v 'running with root privileges' || true)
[ -z "$report" ] || echo "$report"
errors=$(echo "$report" | grep -c '^E: ' || true)
warnings=$(echo "$report" | grep -c '^W: ' || true)
echo "check-deb: lintian $(lintian --version | sed 's/^Lintian v//'): $errors errors," \
  "$warnings warnings"
[ "$errors" -eq 0 ] && [ "$warnings" -eq 0 ] || fail "lintian finds fault with $deb"
