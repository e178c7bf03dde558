#!/bin/bash
# Runs every fuzzer for longer than the test command does, one after the other, and prints one
# summary line each (runs, coverage, features, seconds). Needs a built tree with clang present:
#   cmake -S . -B build -DQUILLBOX_BUILD_UI=OFF && cmake --build build -j2
#   tests/fuzz/run-long.sh                 # 600 s per fuzzer
#   FUZZ_SECONDS=60 tests/fuzz/run-long.sh url_path_fuzz page_text_fuzz
# BUILD_DIR picks another build folder. The corpus grows in BUILD_DIR/tests/fuzz/NAME-corpus;
# a crash leaves its input as BUILD_DIR/tests/fuzz/crash-* (copy it into seeds/NAME and make it
# a test). Exits non-zero if any fuzzer found a crash.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build}
fuzz=$build/tests/fuzz
seconds=${FUZZ_SECONDS:-600}
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for seeds in "$here"/seeds/*/; do names+=("$(basename "$seeds")"); done
fi

status=0
summary=()
for name in "${names[@]}"; do
  binary=$fuzz/$name
  if [ ! -x "$binary" ]; then
    echo "run-long: no fuzzer $binary (build first)" >&2
    status=1
    continue
  fi
  mkdir -p "$fuzz/$name-corpus"
  log=$fuzz/$name-long.log
  echo "run-long: $name for $seconds s (log $log)"
  start=$(date +%s)
  "$binary" "$fuzz/$name-corpus" "$here/seeds/$name" -max_total_time="$seconds" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$fuzz/" >"$log" 2>&1
  result=$?
  elapsed=$(($(date +%s) - start))
  # The last status line: "#RUNS DONE cov: N ft: N corp: ..."
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  runs=$(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  line="$name: runs ${runs:-?}, cov ${cov:-?}, ft ${ft:-?}, corpus ${corp:-?}, ${elapsed} s"
  if [ $result -ne 0 ]; then
    line="$line, FAILED (exit $result; see $log)"
    status=1
  fi
  summary+=("$line")
done
printf '%s\n' "${summary[@]}"
exit $status
