#!/usr/bin/env bash
# run_fuzzer.sh BINARY CORPUS SECONDS: a short libFuzzer run over a copy of the
# seed corpus. Exits 77 (skipped) when the fuzz preset was not built.
set -euo pipefail
bin=$1 corpus=$2 seconds=$3
[[ -x $bin ]] || { echo "no libFuzzer build at $bin (build the fuzz preset)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$corpus"/. "$work"/ 2>/dev/null || true
cd "$work"
"$bin" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 "$work" 2>&1 | tail -n 15
