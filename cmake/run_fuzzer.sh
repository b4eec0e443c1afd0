#!/usr/bin/env bash
# run_fuzzer.sh BINARY CORPUS SECONDS: a short libFuzzer run over a copy of the
# seed corpus. Any sanitizer report fails the run, even one the program
# survived.
set -euo pipefail
bin=$1 corpus=$2 seconds=$3
[[ -x $bin ]] || { echo "no libFuzzer program at $bin"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp -r "$corpus"/. "$work/corpus"/ 2>/dev/null || true
cd "$work"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
status=0
"$bin" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 corpus >log 2>&1 ||
  status=$?
if ((status != 0)) || grep -qE 'runtime error:|ERROR: [A-Za-z]*Sanitizer|ERROR: libFuzzer' log; then
  grep -m1 -B2 -A60 -E 'runtime error:|ERROR: [A-Za-z]*Sanitizer|ERROR: libFuzzer' log ||
    tail -n 30 log
  exit $((status != 0 ? status : 1))
fi
tail -n 15 log
