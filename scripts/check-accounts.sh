#!/bin/sh
# Follows the README on a new machine with two accounts: root installs what everything needs
# (the set-up of run, test and package), then an account without sudo rights runs `make run`,
# the command line, `make test` and `make install PREFIX=$HOME/.local`, asked for nothing; then
# root builds the package and installs it as the README says. It adds an account and installs
# packages, so it runs only in a fresh root, as root:
#   sh scripts/fresh-root.sh sh scripts/check-accounts.sh
set -eu
if [ "$(id -u)" -ne 0 ] || [ "${ORVASTA_FRESH_ROOT:-}" != yes ]; then
  echo "check-accounts: only in a fresh root: sh scripts/fresh-root.sh sh scripts/check-accounts.sh" >&2
  exit 2
fi
step() { echo "check-accounts: $*"; }
fail() {
  echo "check-accounts: FAIL: $*" >&2
  [ ! -f "${log:-}" ] || tail -n 40 "$log" | sed 's/^/  | /' >&2
  exit 1
}
log=$(mktemp)
chmod 644 "$log"
as_student() { su aluno -c "cd ~/orvasta && $1" >"$log" 2>&1; }

step "root: the set-up of run, test and package"
sh scripts/setup.sh run test package >"$log" 2>&1 || fail "the set-up as root"

useradd -m -s /bin/sh aluno
cp -r "$PWD" /home/aluno/orvasta
chown -R aluno: /home/aluno/orvasta
! su aluno -c 'sudo -n -l' >/dev/null 2>&1 || fail "aluno may use sudo"

step "aluno: make run (offscreen; the window stays open until it is stopped)"
status=0
as_student 'QT_QPA_PLATFORM=offscreen timeout 30 make run' || status=$?
[ "$status" -eq 124 ] || fail "make run ended with $status before it was stopped"
! grep -q sudo "$log" || fail "make run asked for sudo"
step "aluno: the command line that make run built"
as_student 'build/cli/orvasta-cli --ocupantes 25 --ar-condicionado' || fail "orvasta-cli"
grep -q 'Concentração final de CO₂' "$log" || fail "orvasta-cli printed no results text"
step "aluno: make test"
as_student 'make test' || fail "make test"
step "aluno: make install PREFIX=\$HOME/.local"
as_student 'make install PREFIX=$HOME/.local && PATH=$HOME/.local/bin:$PATH orvasta-cli --version' ||
  fail "make install into ~/.local"

step "root: make package, apt-get update, apt-get install ./build-package/orvasta_*.deb"
make package >"$log" 2>&1 || fail "make package"
apt-get update >"$log" 2>&1 || fail "apt-get update"
DEBIAN_FRONTEND=noninteractive apt-get install -y ./build-package/orvasta_*.deb >"$log" 2>&1 ||
  fail "installing the package"
orvasta-cli --duracao 3 --serie - >"$log" 2>&1 || fail "the installed orvasta-cli"
DEBIAN_FRONTEND=noninteractive apt-get remove -y orvasta >"$log" 2>&1 || fail "removing it"
step "all passed"
