#!/bin/sh
# Builds the libFuzzer targets into build-fuzz/ and fuzzes each for FUZZ_SECONDS seconds (60 by
# default): fuzz_parse (the number reading and the form's parsing), fuzz_csv (orvasta-cli's
# CSV reader and writer), fuzz_logger (the logger import and the fit) and fuzz_schedule (the
# schedule reader and the day's engine), each starting from a
# copy of its corpus so the kept seeds stay small.
# Exits non-zero when a fuzzer finds a crash or a mismatch; the input that shows it is left in
# build-fuzz/artifacts/.
set -eu

cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target fuzz_parse fuzz_csv fuzz_logger fuzz_schedule

work=$(mktemp -d "${TMPDIR:-/tmp}/orvasta-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$build/artifacts"

# fuzz TARGET CORPUS_FOLDER [DICTIONARY]
fuzz() {
  target=$1
  corpus="$work/$target"
  mkdir -p "$corpus"
  cp "$root/fuzz/$2/"* "$corpus/"
  log="$build/$target.log"
  set -- -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" ${3:+-dict="$root/fuzz/$3"}

  echo "Fuzzing $target for ${seconds} s (log: $log) ..."
  status=0
  "$build/$target" "$@" "$corpus" >"$log" 2>&1 || status=$?

  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)

  if [ "$status" -ne 0 ]; then
    echo "The fuzzer stopped with status $status. End of the log:"
    tail -n 40 "$log"
    grep -o 'Test unit written to .*' "$log" | sed 's/^Test unit written to /Input kept: /' || true
    exit 1
  fi
  echo "No crash or mismatch in ${seconds} s: ${runs:-?} runs, ${speed:-?} runs/s."
  if [ -n "$done_line" ]; then echo "$done_line"; fi
}

fuzz fuzz_parse corpus parse.dict
fuzz fuzz_csv corpus_csv
fuzz fuzz_logger corpus_logger
fuzz fuzz_schedule corpus_schedule
exit 0
