#!/bin/sh
# Runs a command in a fresh clone of this repository's committed HEAD inside a brand-new minimal
# Debian 12 root (git, make, sudo and ca-certificates, nothing else), as root, the way a
# newcomer's machine starts:
#   sh scripts/fresh-root.sh [-s DIR] COMMAND...        (as root; default COMMAND: make test)
# -s DIR  this machine's folder DIR is the root's /root/share, to hand files in or out.
# The root is made by mmdebstrap (installed when missing) from this machine's apt sources for
# Debian, once per machine and set of sources into ORVASTA_FRESH_ROOT_CACHE (default
# /var/cache/orvasta-fresh-root), and copied anew for every run. Uncommitted changes are not in
# the clone. In the root ORVASTA_FRESH_ROOT=yes, and the project is /root/project. The status
# is the command's.
set -eu
fail() { echo "fresh-root: $*" >&2; exit 1; }
share=""
while [ $# -gt 0 ]; do
  case "$1" in
    -s) share=$(readlink -f "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- make test
[ "$(id -u)" -eq 0 ] || fail "a fresh root is made as root (chroot, mount)"
[ -z "$share" ] || [ -d "$share" ] || fail "-s: $share is not a folder"
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  echo "fresh-root: uncommitted changes are not in the clone; it runs the committed HEAD" >&2

# This machine's apt sources that list Debian's binary packages (a third-party source would
# need keys the root does not have).
sources=""
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  grep -Eq '^deb |^Types:(.* )?deb( |$)' "$f" || continue
  grep -Eq '/debian(-security)?/? |/debian(-security)?/?$' "$f" || continue
  sources="$sources $f"
done
[ -n "$sources" ] || fail "this machine has no apt sources for Debian"

cache=${ORVASTA_FRESH_ROOT_CACHE:-/var/cache/orvasta-fresh-root}
# One base per set of sources, so a change of mirror makes a new one.
key=$(cat $sources | sha256sum | cut -c1-12)
base=$cache/bookworm-$key
if [ ! -x "$base/bin/sh" ]; then
  if ! command -v mmdebstrap >/dev/null 2>&1; then
    echo "fresh-root: installing mmdebstrap, which makes the root"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap >/dev/null ||
      fail "mmdebstrap is missing and could not be installed"
  fi
  mkdir -p "$cache"
  rm -rf "$base.tmp"
  echo "fresh-root: making a minimal Debian 12 root (once per machine) from$sources"
  mmdebstrap --quiet --variant=minbase --include=git,make,sudo,ca-certificates \
    bookworm "$base.tmp" $sources || { rm -rf "$base.tmp"; fail "mmdebstrap failed"; }
  mv "$base.tmp" "$base"
fi

root=$(mktemp -d /var/tmp/orvasta-fresh-root.XXXXXX)
mounts=""
cleanup() {
  # The last mounted first; a root that still has something mounted is left where it is, so
  # that removing it cannot reach into this machine's folders.
  for m in $mounts; do
    umount -R "$root/$m" 2>/dev/null || umount -l "$root/$m" 2>/dev/null || true
  done
  if grep -q " $root/" /proc/self/mounts; then
    echo "fresh-root: $root still has folders mounted; left in place" >&2
    return
  fi
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
cp -a "$base/." "$root/"
git clone -q "$repo" "$root/root/project"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp /etc/hosts "$root/etc/hosts" 2>/dev/null || true
mount -t proc proc "$root/proc" || fail "cannot mount /proc in the root"
mounts="proc"
# Slaves of this machine's: unmounting them afterwards does not unmount this machine's own.
for m in sys dev; do
  mount --rbind "/$m" "$root/$m" || fail "cannot mount /$m in the root"
  mounts="$m $mounts"
  mount --make-rslave "$root/$m"
done
if [ -n "$share" ]; then
  mkdir -p "$root/root/share"
  mount --bind "$share" "$root/root/share" || fail "cannot mount $share in the root"
  mounts="root/share $mounts"
fi

echo "fresh-root: running '$*' in a fresh clone of $(git -C "$repo" rev-parse --short HEAD)"
status=0
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb ORVASTA_FRESH_ROOT=yes \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  sh -c 'cd /root/project && exec "$@"' sh "$@" || status=$?
echo "fresh-root: exit status $status"
exit "$status"
