#!/bin/sh
# Checks the set-up for accounts that are not root. It adds accounts and installs packages, so it
# runs only in a fresh root, as root:
#   sh scripts/fresh-root.sh sh scripts/check-setup.sh
# An account without sudo rights, one without sudo installed and one in the sudo group that
# types a wrong password three times each get, before any password prompt, the line naming the
# packages, then the exact apt-get line for an administrator and exit status 1, with nothing
# installed; that apt-get line installs (simulated). The sudo group's account with the right
# password (through sudo -S, as there is no terminal) gets every package; run again, the set-up
# asks nothing.
set -eu
if [ "$(id -u)" -ne 0 ] || [ "${ORVASTA_FRESH_ROOT:-}" != yes ]; then
  echo "check-setup: only in a fresh root: sh scripts/fresh-root.sh sh scripts/check-setup.sh" >&2
  exit 2
fi
fail() {
  echo "check-setup: FAIL: $*" >&2
  [ ! -f "${out:-}" ] || sed 's/^/  | /' "$out" >&2
  exit 1
}

# The set-up where every account may read it.
dir=$(mktemp -d /tmp/setup-check.XXXXXX)
cp "$(dirname "$0")/setup.sh" "$dir/"
chmod 755 "$dir"
chmod 644 "$dir/setup.sh"
out=$dir/out
useradd -m -s /bin/sh aluno
useradd -m -s /bin/sh -G sudo prof
printf 'aluno:senha-do-aluno\nprof:senha-do-prof\n' | chpasswd

# setup USER INPUT: the set-up of "run" as USER, INPUT on its standard input; sets status.
setup() {
  status=0
  printf "$2" | su "$1" -c "cd $dir && sh setup.sh run" >"$out" 2>&1 || status=$?
}
announced() {
  grep -n '^Asking apt-get (as root[a-z, ]*) to install [0-9]* missing Debian packages for' \
    "$out" | grep 'building and running OrvASTA: ' | head -n 1
}
# The refusal: status 1, the packages named before any prompt, the same list in the line for an
# administrator, none of them installed.
refused() {
  [ "$status" -eq 1 ] || fail "$1: exit status $status, not 1"
  line=$(announced)
  [ -n "$line" ] || fail "$1: no line names the packages"
  prompt=$(grep -n 'password' "$out" | head -n 1 | cut -d: -f1)
  [ -z "$prompt" ] || [ "${line%%:*}" -lt "$prompt" ] || fail "$1: a prompt before the packages"
  listed=${line#*OrvASTA: }
  admin=$(grep -x "  apt-get update && apt-get install -y --no-install-recommends $listed" \
    "$out") ||
    fail "$1: no apt-get line for an administrator with the packages named"
  ! dpkg-query -W -f='${Status}\n' $listed 2>/dev/null | grep -q 'install ok installed' ||
    fail "$1: packages were installed"
  echo "check-setup: $1: refused, the packages named first, the administrator's line given:"
  sed 's/^/  | /' "$out"
}

setup aluno 'senha-do-aluno\n'
refused "an account without sudo rights"
grep -q 'aluno is not in the sudoers file' "$out" || fail "sudo did not refuse aluno"

mv /usr/bin/sudo /usr/bin/sudo.hidden
trap 'mv /usr/bin/sudo.hidden /usr/bin/sudo 2>/dev/null || true' EXIT
setup prof 'senha-do-prof\n'
mv /usr/bin/sudo.hidden /usr/bin/sudo
refused "an account on a system without sudo"

setup prof 'errada\nerrada\nerrada\n'
refused "three wrong passwords"
grep -q '3 incorrect password attempts' "$out" || fail "sudo did not count three wrong passwords"

# The administrator's line as it was printed, simulated (-s): apt finds every package.
sh -c "$(echo "$admin" | sed 's/install -y/install -s -y/')" >/dev/null ||
  fail "the administrator's line does not install: $admin"

setup prof 'senha-do-prof\n'
[ "$status" -eq 0 ] || fail "the sudo group's account: exit status $status"
line=$(announced)
prompt=$(grep -n '^\[sudo\] password for prof (for the set-up above): ' "$out" | cut -d: -f1 |
  head -n 1)
[ -n "$line" ] && [ -n "$prompt" ] && [ "${line%%:*}" -lt "$prompt" ] ||
  fail "the sudo group's account: the packages are not named before the password prompt"
for p in ${line#*OrvASTA: }; do
  dpkg-query -W -f='${Status}' "$p" | grep -q 'install ok installed' || fail "$p is not installed"
done
echo "check-setup: the sudo group's account: the packages named, then the prompt; all installed"

setup prof ''
[ "$status" -eq 0 ] && [ ! -s "$out" ] || fail "run again, the set-up still does something"
echo "check-setup: run again, it asks nothing"
echo "check-setup: passed"
