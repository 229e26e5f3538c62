#!/bin/sh
# Installs the Debian packages the build, the tests and the program need, when some are missing.
set -eu

packages="cmake ninja-build g++ ccache pkg-config \
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-pdf-dev libgl-dev libpng-dev qt6-translations-l10n clang-format-14 \
  libbenchmark-dev clang libclang-rt-14-dev \
  fonts-liberation2 fonts-dejavu-core fonts-urw-base35 \
  locales poppler-utils xvfb xauth time hyperfine"

missing=""
if command -v dpkg-query >/dev/null 2>&1; then
  for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
      *"install ok installed"*) ;;
      *) missing="$missing $p" ;;
    esac
  done
else
  missing="$packages"
fi

if [ -n "$missing" ]; then
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "This set-up installs Debian packages with apt-get, which this system does not have." >&2
    echo "Install Qt 6 (Widgets, Charts, Pdf, Test), CMake and Ninja yourself, then run:" >&2
    echo "  cmake -S . -B build -G Ninja && cmake --build build" >&2
    exit 1
  fi
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing:$missing"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi

# The tests read numbers under a comma-decimal locale.
if command -v locale >/dev/null 2>&1 && ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  if [ -f /etc/locale.gen ]; then
    $sudo sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
fi
