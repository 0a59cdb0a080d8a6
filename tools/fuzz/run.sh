#!/usr/bin/env bash
# Runs each fuzz target of a fuzz build for the given seconds, on a corpus seeded from the game's
# own files, and prints how many inputs each tried. A crash, a sanitizer report or a leak stops
# here with the target's report (libFuzzer keeps the input as crash-* in the build folder).
#   tools/fuzz/run.sh build-fuzz 60
set -euo pipefail
build=$1
seconds=${2:-60}
cd "$(dirname "$0")/../.."
declare -A seeds=([scene]="assets/scenes/*.json" [script]="assets/scripts/*.txt" [build]="assets/scenes/build.json")
for target in scene script build; do
  corpus="$build/corpus-$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086  # the seeds are globs
  cp ${seeds[$target]} "$corpus/"
  # Seeds and words for what earlier rounds found, where the target has them.
  if [ -d "tools/fuzz/seeds/$target" ]; then cp tools/fuzz/seeds/"$target"/* "$corpus/"; fi
  dict=()
  if [ -f "tools/fuzz/$target.dict" ]; then dict=(-dict="$PWD/tools/fuzz/$target.dict"); fi
  if ! (cd "$build" && "./wrenchy_fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 "${dict[@]}" "corpus-$target") > "$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz $target: FAILED (whole log: $log)"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $target: $runs inputs in $seconds s, no fault"
done
