#!/usr/bin/env bash
# Runs fuzz targets long: scripts/fuzz-long.sh TARGET|all [SECONDS] (default 600 seconds each).
# Builds the fuzz preset first. Each target starts from its seed corpus (tests/fuzz/<target>/
# corpus) and from what earlier runs found (build/fuzz/fuzz/<target>/corpus, where new inputs
# go); an input that fails a check is written to build/fuzz/fuzz/<target>/ and the script
# fails. To keep such an input as a regression test, copy it into the target's seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

targets() {
  for folder in tests/fuzz/*/; do
    name=$(basename "$folder")
    [ -f "$folder/$name.cpp" ] && echo "$name"
  done
}

if [ $# -lt 1 ]; then
  echo "usage: $0 TARGET|all [SECONDS]; targets:" $(targets) >&2
  exit 2
fi
seconds=${2:-600}
if [ "$1" = all ]; then chosen=$(targets); else chosen=$1; fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for target in $chosen; do
  work=build/fuzz/fuzz/$target
  mkdir -p "$work/corpus"
  echo "=== $target, $seconds s"
  status=0
  build/fuzz/fuzz_"$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "tests/fuzz/$target/corpus" >"$work/last-run.log" 2>&1 || status=$?
  grep -E '^(INFO: seed corpus|#[0-9]+[[:space:]]+DONE|Done |stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)' \
    "$work/last-run.log" || true
  if [ "$status" -ne 0 ]; then
    grep -E -A12 'fuzz check failed|ERROR|runtime error' "$work/last-run.log" | head -40 >&2 || true
    echo "$target failed (log: $work/last-run.log); the input is in $work/" >&2
    exit 1
  fi
done
