#!/bin/sh
# Checks the Debian package on a machine that has nothing of the project's installed (run it in a
# fresh root, see make package-check), as root:
#   sh scripts/check-package.sh orvasta_<version>_amd64.deb
# It installs the package with apt, which must bring every library; runs orvasta-cli; starts the
# installed program under Xvfb from the folder its menu entry names, checks that it stays up and
# shows something; then removes the package and checks that nothing of it is left.
set -eu
deb=$(readlink -f "${1:?usage: check-package.sh PACKAGE.deb}")
export DEBIAN_FRONTEND=noninteractive
fail() { echo "check-package: FAIL: $*" >&2; exit 1; }

dpkg-deb -f "$deb" Depends | grep -q 'libqt6charts6' || fail "Depends does not name Qt Charts"
echo "check-package: Depends: $(dpkg-deb -f "$deb" Depends)"

apt-get update -qq
apt-get install -y -q "$deb"
files=$(dpkg -L orvasta | while read -r f; do [ -f "$f" ] && echo "$f"; done)

# Every library of the program and of Qt's X11 platform plugin came with the package.
plugin=$(find /usr/lib -path '*qt6/plugins/platforms/libqxcb.so' | head -n 1)
[ -n "$plugin" ] || fail "Qt's xcb platform plugin is not installed"
missing=$(ldd /usr/bin/orvasta "$plugin" | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries not installed: $missing"

# The command line runs from the package as it is.
orvasta-cli --duracao 2 --serie - | grep -qx '2,[0-9.]*' || fail "orvasta-cli does not run"
for page in orvasta orvasta-cli; do
  gzip -t "/usr/share/man/man1/$page.1.gz" || fail "no compressed manual page $page(1)"
done

# Only now the tools of the check itself, so they cannot bring a library the package lacks.
apt-get install -y -q --no-install-recommends xvfb imagemagick >/dev/null

folder=$(sed -n 's/^Path=//p' /usr/share/applications/*.desktop | head -n 1)
[ -f "$folder/logo2.png" ] || fail "the menu entry's folder $folder has no logo2.png"
home=$(mktemp -d)
# On a display of its own: the program from its menu entry's folder, for two seconds.
colours=$(sh "$(dirname "$0")/with-xvfb.sh" sh -c '
  (cd "$1" && HOME="$2" exec orvasta) &
  program=$!
  sleep 2
  kill -0 "$program" 2>/dev/null || exit 3
  import -window root /tmp/orvasta-screen.png
  kill "$program"
  identify -format "%k" /tmp/orvasta-screen.png' sh "$folder" "$home") ||
  fail "the program did not stay up for two seconds"
[ "$colours" -gt 16 ] || fail "the screen is blank ($colours colours)"
echo "check-package: the installed program ran from $folder and drew $colours colours"

apt-get remove -y -q orvasta
left=$(for f in $files; do [ -e "$f" ] && echo "$f"; done || true)
[ -z "$left" ] || fail "left behind after removal: $left"
! dpkg -s orvasta >/dev/null 2>&1 || fail "dpkg still knows the package"
echo "check-package: passed"
