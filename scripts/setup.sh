#!/bin/sh
# Installs the Debian packages that a task needs, when some are missing:
#   sh scripts/setup.sh GROUP...     GROUP: run test bench fuzz package screenshots windows
# "run" is what building and running the program needs; every other group adds its own on top.
# Before anything asks for a password it says which packages it will install and what for. Not
# root, it runs itself once more as root through sudo (one password prompt; read from the
# standard input when there is no terminal). Exits 1, with the exact command to give an
# administrator, when packages are missing and this user cannot install them (no sudo, sudo
# refused or the password wrong).
set -eu

# Building and running the program. The running program needs the fonts (it asks for Arial,
# Helvetica and Verdana by name, which these faces stand in for), Qt's own translations and
# zlib; Qt Charts' CMake files need Qt OpenGL's, which qt6-charts-dev does not depend on.
group_run="cmake ninja-build g++ pkg-config \
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev zlib1g-dev qt6-translations-l10n \
  fonts-liberation2 fonts-dejavu-core fonts-urw-base35"
# The tests read reports back with Qt PDF and pdftotext, read numbers under a comma-decimal
# locale, check the installed desktop entry and metainfo, and check the tree's format.
group_test="qt6-pdf-dev poppler-utils qpdf locales desktop-file-utils appstream clang-format-14 ccache"
group_bench="libbenchmark-dev hyperfine time xvfb xauth"
group_fuzz="clang libclang-rt-14-dev locales"
# lintian checks the package that make package builds.
group_package="dpkg-dev file lintian"
group_screenshots="xvfb xauth poppler-utils"
# The Windows build: Debian's MinGW-w64 with the posix thread model (std::thread and Qt need it),
# Qt's host tools of the same version as the Qt sources, dpkg-dev to fetch and unpack Debian's
# source packages, NSIS for the installer, zip; Wine, its fonts and Xvfb (with xwininfo and a
# window manager) to run the programs and their tests; osslsigncode to sign what is shipped and
# openssl to make the signing test's certificate.
group_windows="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-x86-64-dev qt6-base-dev-tools dpkg-dev nsis zip unzip wine wine64 fonts-wine \
  xvfb xauth x11-utils xdotool openbox ccache osslsigncode openssl"

[ $# -gt 0 ] || set -- run
wanted="$group_run"
purpose="building and running OrvASTA"
for group in "$@"; do
  case "$group" in
    run) continue ;;
    test) wanted="$wanted $group_test"; what="its tests" ;;
    bench) wanted="$wanted $group_bench"; what="its benchmarks" ;;
    fuzz) wanted="$wanted $group_fuzz"; what="its fuzzers" ;;
    package) wanted="$wanted $group_package"; what="its Debian package" ;;
    screenshots) wanted="$wanted $group_screenshots"; what="its screenshots" ;;
    windows) wanted="$wanted $group_windows"; what="its Windows build" ;;
    *) echo "setup.sh: unknown group '$group' (run, test, bench, fuzz, package, screenshots, windows)" >&2; exit 2 ;;
  esac
  case "$purpose" in *"$what"*) ;; *) purpose="$purpose, $what" ;; esac
done

missing=""
if command -v dpkg-query >/dev/null 2>&1; then
  for p in $wanted; do
    case " $missing " in *" $p "*) continue ;; esac
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
      *"install ok installed"*) ;;
      *) missing="$missing $p" ;;
    esac
  done
else
  missing=" $wanted"
fi
missing=${missing# }

need_locale=no
case " $* " in
  *" test "* | *" fuzz "*)
    if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then need_locale=yes; fi ;;
esac

# The Windows build fetches Debian's source packages with apt-get source, which needs deb-src
# entries beside the binary ones.
need_sources=no
case " $* " in
  *" windows "*)
    if command -v apt-get >/dev/null 2>&1 &&
      ! grep -Eqs '^deb-src |^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*; then
      need_sources=yes
    fi ;;
esac

[ -n "$missing" ] || [ "$need_locale" = yes ] || [ "$need_sources" = yes ] || exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "This set-up installs Debian packages with apt-get, which this system does not have." >&2
  echo "Install Qt 6.4 or newer (Widgets, Charts, Pdf, Test), zlib, CMake and Ninja yourself," >&2
  echo "then run: cmake -S . -B build -G Ninja && cmake --build build" >&2
  exit 1
fi

# What an administrator runs for a user who cannot, then this set-up stops.
hand_to_administrator() {
  echo "$1 Ask an administrator to run, as root:" >&2
  [ -z "$missing" ] ||
    echo "  apt-get update && apt-get install -y --no-install-recommends $missing" >&2
  [ "$need_locale" = no ] ||
    echo "  sed -i 's/^# *pt_BR.UTF-8 UTF-8/pt_BR.UTF-8 UTF-8/' /etc/locale.gen && locale-gen" >&2
  [ "$need_sources" = no ] ||
    echo "  add deb-src entries beside Debian's deb entries (or set ORVASTA_SOURCES_DIR)" >&2
  echo "then run the same command again." >&2
  exit 1
}

# The one line before anything asks for a password: what apt-get will install, and what for.
# The pass as root that sudo starts has said it already.
if [ "${ORVASTA_SETUP_AS_ROOT:-}" = "" ]; then
  via=""
  if [ "$(id -u)" -ne 0 ]; then
    via=" (as root)"
    ! command -v sudo >/dev/null 2>&1 || via=" (as root, through sudo)"
  fi
  [ -z "$missing" ] || echo "Asking apt-get$via to install $(echo "$missing" | wc -w) missing" \
    "Debian packages for $purpose: $missing"
  [ "$need_locale" = no ] ||
    echo "Enabling the pt_BR.UTF-8 locale$via: the tests and the fuzzers read numbers under it"
  [ "$need_sources" = no ] ||
    echo "Adding Debian's source package entries$via: the Windows build fetches its sources"
fi

if [ "$(id -u)" -ne 0 ]; then
  # Only the source entries missing, and no sudo: ORVASTA_SOURCES_DIR can stand in for them.
  if [ -z "$missing" ] && [ "$need_locale" = no ] && ! command -v sudo >/dev/null 2>&1; then
    echo "No deb-src entries: the Windows build takes its sources from ORVASTA_SOURCES_DIR" >&2
    exit 0
  fi
  command -v sudo >/dev/null 2>&1 ||
    hand_to_administrator "You are not root and sudo is not installed."
  # Some configurations answer without a password that this account may not use sudo.
  if sudo -n -l 2>&1 | grep -qi 'may not run sudo'; then
    hand_to_administrator "sudo does not let $(id -un) install packages."
  fi
  # Without a terminal sudo reads the password from the standard input.
  read_from_stdin=""
  (: >/dev/tty) 2>/dev/null || read_from_stdin="-S"
  # The pass as root leaves this mark first, so a failure before it is sudo's own.
  mark=$(mktemp -d)
  trap 'rm -rf "$mark"' EXIT
  self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
  status=0
  sudo $read_from_stdin -p "[sudo] password for %u (for the set-up above): " -- \
    env ORVASTA_SETUP_AS_ROOT="$mark/started" sh "$self" "$@" || status=$?
  [ "$status" -eq 0 ] || [ -e "$mark/started" ] ||
    hand_to_administrator "sudo did not let $(id -un) install them (refused, or a wrong password)."
  exit "$status"
fi
[ "${ORVASTA_SETUP_AS_ROOT:-}" = "" ] || : >"$ORVASTA_SETUP_AS_ROOT"

# Runs apt-get, waiting (up to ten minutes) while another program holds apt's or dpkg's lock
# instead of failing at once.
apt_waiting() {
  waited=0
  while :; do
    log=$(mktemp)
    status=0
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=60 "$@" 2>"$log" || status=$?
    if [ "$status" -eq 0 ]; then cat "$log" >&2; rm -f "$log"; return 0; fi
    if grep -qi 'could not get lock\|unable to lock\|is another process using it' "$log" &&
      [ "$waited" -lt 600 ]; then
      rm -f "$log"
      [ "$waited" -gt 0 ] || echo "Another program is installing packages; waiting for it to finish..."
      sleep 10
      waited=$((waited + 10))
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return "$status"
  done
}

if [ "$need_sources" = yes ]; then
  # The same mirrors and suites as the binary entries, for sources: from deb822 files and from
  # one-line lists alike.
  listing=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q '^Types:.*deb' "$f" && grep -q 'debian' "$f" &&
      sed 's/^Types:.*/Types: deb-src/' "$f" >>"$listing" && echo >>"$listing"
  done
  if [ -s "$listing" ]; then
    cp "$listing" /etc/apt/sources.list.d/orvasta-deb-src.sources
  else
    grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      grep debian | sed 's/^deb /deb-src /' >"$listing" || true
    if [ -s "$listing" ]; then
        cp "$listing" /etc/apt/sources.list.d/orvasta-deb-src.list
    fi
  fi
  rm -f "$listing"
  apt_waiting update -qq
fi

if [ -n "$missing" ]; then
  apt_waiting update -qq
  # The size of what apt would fetch: --print-uris lists each file with its size in bytes.
  bytes=$(apt-get install -qq --print-uris -y --no-install-recommends $missing 2>/dev/null |
    awk '{ sum += $3 } END { printf "%d", sum }')
  size=$(awk -v b="${bytes:-0}" 'BEGIN {
    if (b >= 1e6) printf "about %.0f MB to download", b / 1e6
    else if (b > 0) printf "about %.0f kB to download", b / 1e3
    else printf "already downloaded" }')
  echo "Installing them ($size)"
  apt_waiting install -y --no-install-recommends $missing
fi

# The tests and the fuzzer read numbers under a comma-decimal locale.
if [ "$need_locale" = yes ] && [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null 2>&1; then
  sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi
