#!/bin/sh
# Runs every benchmark of a build made with -DORVASTA_BENCH=ON and prints one table of the
# ratios and their medians: sh bench/run.sh BUILD_DIR. Exits 1 when a figure could not be
# measured; a missed target is reported, and fails the run only with BENCH_STRICT=1.
set -eu

build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
bin="$build/bench"
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Headless, a throw-away home folder, and the working directory the program is run from, so
# both logos are read as in use.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$repo/assets"

table="$work/table.md"
missed=0
row() {  # what numerator denominator ratio limit
  met=$(awk -v r="$4" -v l="$5" 'BEGIN { print (r <= l) ? "yes" : "NO" }')
  [ "$met" = yes ] || missed=1
  printf '| %s | %s | %s | %.2fx | %.1fx | %s |\n' "$1" "$2" "$3" "$4" "$5" "$met" >>"$table"
}

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo

# In one process: the model, the chart, the image file and the two buttons.
status=0
ORVASTA_BENCH_TABLE="$table" "$bin/orvasta_bench" || status=$?
case $status in
  0) ;;
  2) missed=1 ;;
  *) echo "orvasta_bench failed ($status)" >&2; exit 1 ;;
esac

# Why run_model is slower than its bare loop: glibc gives the freed series back to the kernel
# after each run, and the next run faults every page in again. The same two benchmarks with
# the freed memory kept mapped show what the model costs without that.
echo
echo "run_model and the bare loop again, with glibc keeping freed memory mapped:"
GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824 \
  ORVASTA_BENCH_TABLE="$work/kept.md" "$bin/orvasta_bench" \
  --benchmark_filter='^(model_run|bare_loop)/10000/' >"$work/kept.txt" 2>&1 || true
grep median "$work/kept.txt" || true
kept_ratio=$(sed -n 's/^| run_model per step[^|]*| [^|]*| [^|]*| \([0-9.]*\)x.*/\1/p' "$work/kept.md" 2>/dev/null || true)

# Cold start, as whole processes: the main window against a bare window with one label, offscreen
# and on a real X display (Xvfb), where the window is also mapped and drawn by the server.
cold_start() {  # label
  hyperfine --style basic -N --warmup 5 --runs 30 --export-csv "$work/start.csv" \
    "$bin/cold_start_window" "$bin/cold_start_bare"
  window_s=$(awk -F, 'NR == 2 { print $4 }' "$work/start.csv")
  bare_s=$(awk -F, 'NR == 3 { print $4 }' "$work/start.csv")
  row "cold start ($1): main window / bare window" \
    "$(awk -v s="$window_s" 'BEGIN { printf "%.1f ms", s * 1000 }')" \
    "$(awk -v s="$bare_s" 'BEGIN { printf "%.1f ms", s * 1000 }')" \
    "$(awk -v a="$window_s" -v b="$bare_s" 'BEGIN { print a / b }')" 3
}
echo
cold_start offscreen
display=98
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.5; done
echo
export DISPLAY=":$display"
QT_QPA_PLATFORM=xcb
cold_start Xvfb
QT_QPA_PLATFORM=offscreen
unset DISPLAY
kill "$xvfb" 2>/dev/null || true

# Peak memory, the median of five processes each: the window after one longest run against the
# idle window (the run's one series holds 1,000,001 doubles, 8 MB), and the window after five
# longest runs against the one after one, which must stay within 2 MB: no run may leave memory
# behind.
peak_kib() {
  : >"$work/rss_all"
  for i in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$work/rss" "$bin/footprint" "$@" >/dev/null 2>&1 || return 1
    cat "$work/rss" >>"$work/rss_all"
  done
  sort -n "$work/rss_all" | sed -n 3p
}
idle_kib=$(peak_kib idle) || { echo "footprint idle failed" >&2; exit 1; }
one_kib=$(peak_kib runs 1) || { echo "footprint runs 1 failed" >&2; exit 1; }
five_kib=$(peak_kib runs 5) || { echo "footprint runs 5 failed" >&2; exit 1; }
series_bytes=8000008
mb() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f MB", (a - b) * 1024 / 1e6 }'; }
echo
echo "Peak RSS: idle window ${idle_kib} KiB, after one 1,000,000-minute run ${one_kib} KiB," \
  "after five ${five_kib} KiB"
row "peak memory of a 1,000,000-minute run above idle / its series (8 MB)" \
  "$(mb "$one_kib" "$idle_kib")" "8.0 MB" \
  "$(awk -v r="$one_kib" -v i="$idle_kib" -v s="$series_bytes" 'BEGIN { print (r - i) * 1024 / s }')" 1.5
# A row of its own: the growth against the 2 MB it may reach, as a ratio of that allowance.
row "peak memory after five 1,000,000-minute runs above the peak after one / 2 MB allowed" \
  "$(mb "$five_kib" "$one_kib")" "2.0 MB" \
  "$(awk -v f="$five_kib" -v o="$one_kib" 'BEGIN { print (f - o) * 1024 / 2e6 }')" 1

# orvasta-cli's batch: 10,000 scenarios of 10,000 minutes on one thread against as many bare
# run_model calls, and on N threads (the logical cores, at most 8) against one thread's time
# divided by 0.6 × N, the slowest that still counts as scaling.
echo
"$bin/cli_bench" >"$work/cli.txt" || { echo "cli_bench failed" >&2; exit 1; }
cat "$work/cli.txt"
cli_figure() { sed -n "s/^$1 //p" "$work/cli.txt"; }
cli_bare=$(cli_figure bare_run_model_s)
cli_one=$(cli_figure batch_one_thread_s)
cli_n=$(cli_figure threads)
cli_many=$(cli_figure batch_threads_s)
row "orvasta-cli batch of 10,000 × 10,000 min, one thread / as many bare run_model calls" \
  "$(awk -v s="$cli_one" 'BEGIN { printf "%.0f ms", s * 1000 }')" \
  "$(awk -v s="$cli_bare" 'BEGIN { printf "%.0f ms", s * 1000 }')" \
  "$(awk -v a="$cli_one" -v b="$cli_bare" 'BEGIN { print a / b }')" 1.5
row "orvasta-cli batch on $cli_n threads / one thread's time ÷ (0.6 × $cli_n)" \
  "$(awk -v s="$cli_many" 'BEGIN { printf "%.0f ms", s * 1000 }')" \
  "$(awk -v s="$cli_one" -v n="$cli_n" 'BEGIN { printf "%.0f ms", s * 1000 / (0.6 * n) }')" \
  "$(awk -v m="$cli_many" -v s="$cli_one" -v n="$cli_n" 'BEGIN { print m * 0.6 * n / s }')" 1

echo
echo "| ratio | numerator | denominator | ratio | limit | met |"
echo "|---|---|---|---|---|---|"
cat "$table"
if [ -n "$kept_ratio" ]; then
  echo
  echo "run_model per step at 10,000 / bare loop with freed memory kept mapped: ${kept_ratio}x"
fi
if [ "$missed" -ne 0 ]; then
  echo
  echo "Some targets were missed (see the table)."
  [ "${BENCH_STRICT:-0}" = 1 ] && exit 2
fi
exit 0
