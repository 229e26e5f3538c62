#!/bin/sh
# Runs every benchmark of a build made with -DORVASTA_BENCH=ON and prints one table of the
# targets: sh bench/run.sh BUILD_DIR. Each bench program writes its figures as Google
# Benchmark's JSON (the cold starts as hyperfine's) into one folder, and bench_ratios computes
# every ratio from them. Exits 1 when a figure could not be measured; a missed target is
# reported, and fails the run only with BENCH_STRICT=1.
set -eu

build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
bin="$build/bench"
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Headless, on a screen with room for the window's 1000 × 700 (offscreen's own is 800 × 800,
# where the window would start smaller), a throw-away home folder, and the working directory
# the program is run from, so both logos are read as in use.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen:configfile=$repo/tests/ui/screens/1920x1080-100.json}"
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$repo/assets"

echo "Machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo

json() {  # NAME PROGRAM ARGS...: runs a Google Benchmark program, its figures into NAME.json
  name=$1
  shift
  "$@" --benchmark_out="$work/$name.json" --benchmark_out_format=json ||
    { echo "$name failed" >&2; exit 1; }
}

# In one process: the model, the chart, the image file and the two buttons.
json gui "$bin/orvasta_bench"

# "Imprimir" on a PC that gives the program one CPU or two (a school's two-core PC, a process
# held to fewer CPUs than the machine has): both presses again under each restriction, for the
# ratio of the window's longest block to the blocking press measured alike. Without a second
# CPU there are no 2-CPU figures, and their rows do not apply.
prints='^(print_press|blocking_print_press)/'
# The first N CPUs of those this shell may use ("0" and "0,1" on most machines), or nothing.
first_cpus() {  # N
  taskset -cp $$ | sed 's/.*: //' | awk -F, -v n="$1" '{
    taken = 0; list = ""
    for (i = 1; i <= NF && taken < n; i++) {
      split($i, range, "-"); first = range[1] + 0; last = (range[2] == "" ? range[1] : range[2]) + 0
      for (cpu = first; cpu <= last && taken < n; cpu++) { list = list (taken ? "," : "") cpu; taken++ }
    }
    if (taken == n) print list
  }'
}
one_cpu=$(first_cpus 1)
echo
echo "Imprimir with the process held to CPU $one_cpu:"
json cpu1 taskset -c "$one_cpu" "$bin/orvasta_bench" --benchmark_filter="$prints"
restricted="cpu1=$work/cpu1.json"
two_cpus=$(first_cpus 2)
if [ -n "$two_cpus" ]; then
  echo
  echo "Imprimir with the process held to CPUs $two_cpus:"
  json cpu2 taskset -c "$two_cpus" "$bin/orvasta_bench" --benchmark_filter="$prints"
  restricted="$restricted cpu2=$work/cpu2.json"
fi

# Why run_model is slower than its bare loop: glibc gives the freed series back to the kernel
# after each run, and the next run faults every page in again. The same two benchmarks with
# the freed memory kept mapped show what the model costs without that.
echo
echo "run_model and the bare loop again, with glibc keeping freed memory mapped:"
GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824 \
  json kept "$bin/orvasta_bench" --benchmark_filter='^(model_run|bare_loop)/10000/'

# Cold start, as whole processes: the main window against a bare window with one label, offscreen
# and on a real X display (Xvfb), where the window is also mapped and drawn by the server.
cold_start() {  # JSON
  hyperfine --style basic -N --warmup 5 --runs 30 --export-json "$1" \
    -n cold_start_window "$bin/cold_start_window" -n cold_start_bare "$bin/cold_start_bare"
}
echo
cold_start "$work/start.json"
echo
QT_QPA_PLATFORM=xcb sh "$repo/scripts/with-xvfb.sh" -s 1280x800 \
  sh -c "$(command -v hyperfine) --style basic -N --warmup 5 --runs 30 \
    --export-json '$work/xvfb-start.json' -n cold_start_window '$bin/cold_start_window' \
    -n cold_start_bare '$bin/cold_start_bare'"

# Peak memory, the median of five processes each: the idle window, after one longest run and
# after five. Written as a Google Benchmark entry with a counter, like every other figure.
peak_kib() {  # PROGRAM ARGS...
  : >"$work/rss_all"
  for i in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 || return 1
    cat "$work/rss" >>"$work/rss_all"
  done
  sort -n "$work/rss_all" | sed -n 3p
}
idle_kib=$(peak_kib "$bin/footprint" idle) || { echo "footprint idle failed" >&2; exit 1; }
one_kib=$(peak_kib "$bin/footprint" runs 1) || { echo "footprint runs 1 failed" >&2; exit 1; }
five_kib=$(peak_kib "$bin/footprint" runs 5) || { echo "footprint runs 5 failed" >&2; exit 1; }
echo
echo "Peak RSS: idle window ${idle_kib} KiB, after one 1,000,000-minute run ${one_kib} KiB," \
  "after five ${five_kib} KiB"
footprint_entry() { printf '{"name": "footprint/%s", "run_type": "iteration", "peak_kib": %s}' "$1" "$2"; }
printf '{"benchmarks": [%s, %s, %s]}\n' "$(footprint_entry idle "$idle_kib")" \
  "$(footprint_entry runs_1 "$one_kib")" "$(footprint_entry runs_5 "$five_kib")" \
  >"$work/footprint.json"

# orvasta-cli's batch.
echo
json cli "$bin/cli_bench"

# orvasta-cli ajuste: on a year of minutes against a bare read of the same file, and its peak
# memory above the idle process (orvasta-cli --version) on records of 525,600 and 2,000,000
# readings, with the outdoor level given.
echo
json logger "$bin/logger_bench"
cli="$build/cli/orvasta-cli"
ajuste_idle_kib=$(peak_kib "$cli" --version) || { echo "orvasta-cli --version failed" >&2; exit 1; }
ajuste_entries=$(printf '{"name": "ajuste_memory/idle", "run_type": "iteration", "peak_kib": %s}' \
  "$ajuste_idle_kib")
for readings in 525600 2000000; do
  "$bin/logger_bench" --write "$readings" "$work/record.csv" ||
    { echo "logger_bench --write $readings failed" >&2; exit 1; }
  kib=$(peak_kib "$cli" ajuste --co2-externo 420 "$work/record.csv") ||
    { echo "ajuste on $readings readings failed" >&2; exit 1; }
  echo "Peak RSS of ajuste on $readings readings: ${kib} KiB (idle ${ajuste_idle_kib} KiB)"
  ajuste_entries="$ajuste_entries, $(printf '{"name": "ajuste_memory/%s", "run_type": "iteration", "peak_kib": %s}' \
    "$readings" "$kib")"
  rm -f "$work/record.csv"
done
printf '{"benchmarks": [%s]}\n' "$ajuste_entries" >"$work/ajuste_memory.json"

# orvasta-cli dia's engine.
echo
json day "$bin/day_bench"

# The "Medição" tab on the same year: opened, fitted and drawn, against ajuste in process.
echo
json measurement "$bin/measurement_bench"

echo
status=0
# shellcheck disable=SC2086 # $restricted is one argument per restriction
"$bin/bench_ratios" "$work/gui.json" $restricted "kept=$work/kept.json" "$work/start.json" \
  "xvfb=$work/xvfb-start.json" "$work/footprint.json" "$work/cli.json" "$work/logger.json" \
  "$work/ajuste_memory.json" "$work/day.json" "$work/measurement.json" || status=$?
case $status in
  0) ;;
  2)
    echo
    echo "Some targets were missed (see the table)."
    [ "${BENCH_STRICT:-0}" = 1 ] && exit 2
    ;;
  *) exit 1 ;;
esac
exit 0
