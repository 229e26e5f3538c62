#!/bin/sh
# Runs a command on an Xvfb display of its own, then stops the display and whatever the command
# left running on it:
#   sh scripts/with-xvfb.sh [-s WIDTHxHEIGHT] [-w] COMMAND...
# -s  the screen's size (default 1000x700); -w  a window manager (openbox) too, so that focus
# is real. The command gets DISPLAY; the status is the command's.
set -eu
size=1000x700
manager=no
while [ $# -gt 0 ]; do
  case "$1" in
    -s) size=$2; shift 2 ;;
    -w) manager=yes; shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [-s WIDTHxHEIGHT] [-w] COMMAND..." >&2; exit 2; }

# A display number nobody uses.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
log=$(mktemp)
Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >"$log" 2>&1 &
xvfb=$!
command_pid=
stop() {
  [ -z "$command_pid" ] || kill "$command_pid" 2>/dev/null || true
  # Every client still on the display goes with it.
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$log"
}
trap stop EXIT
trap 'exit 130' INT TERM
for _ in $(seq 40); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$log" >&2; echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.25
done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
if [ "$manager" = yes ]; then
  openbox >/dev/null 2>&1 &
  sleep 0.5
fi
status=0
"$@" &
command_pid=$!
wait "$command_pid" || status=$?
command_pid=
exit "$status"
