#!/usr/bin/env bash
# The share page for trees of growing size: time to the last byte of "/" against a bare walk of
# the same tree (readdir + stat: find -printf '%s'), interleaved, warm caches. Prints a Markdown
# section.
#   bench/page_bench.sh PATH/TO/quillbox-serve
# Environment: QB_PAGE_SIZES ("1000 10000 100000"), QB_PAGE_RUNS (7).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap bench_cleanup EXIT

serve=${1:?usage: page_bench.sh PATH/TO/quillbox-serve}
read -r -a sizes <<<"${QB_PAGE_SIZES:-1000 10000 100000}"
runs=${QB_PAGE_RUNS:-7}

bench_make_tmp
mkdir -p "$BENCH_TMP/receive"

# Process start costs tens of milliseconds on a loaded machine, more than a small tree's walk,
# so each sample repeats the work reps times in one process: find walks the tree reps times
# (minus a find over reps empty folders, its start), curl fetches the page reps times and
# reports each transfer's own time to the last byte.
walk() {
  local tree=$1 reps=$2 start mid end args=() empty=()
  for _ in $(seq "$reps"); do args+=("$tree"); empty+=("$BENCH_TMP/empty"); done
  start=$(bench_now)
  find "${empty[@]}" -printf '%s' >/dev/null
  mid=$(bench_now)
  find "${args[@]}" -printf '%s' >/dev/null
  end=$(bench_now)
  awk -v a="$start" -v b="$mid" -v c="$end" -v r="$reps" 'BEGIN { printf "%.6f", ((c - b) - (b - a)) / r }'
}
page() {
  local reps=$1 args=()
  for _ in $(seq "$reps"); do args+=("http://127.0.0.1:$QB_PORT/" -o /dev/null); done
  curl -sS --max-time 120 -w '%{time_total}\n' "${args[@]}" |
    awk -v r="$reps" '{ t += $1 } END { printf "%.6f", t / r }'
}
# One fetch, checked whole; prints its size in bytes.
page_bytes() {
  curl -sS --max-time 120 -o "$BENCH_TMP/page.html" "http://127.0.0.1:$QB_PORT/"
  tail -c 14 "$BENCH_TMP/page.html" | grep -q '</body></html>' || { echo "truncated page" >&2; exit 1; }
  stat -c %s "$BENCH_TMP/page.html"
}
mkdir -p "$BENCH_TMP/empty"

rows=""
first_per_entry="" last_per_entry="" first_walk_per_entry="" last_walk_per_entry=""
all_met=1
for size in "${sizes[@]}"; do
  tree=$BENCH_TMP/tree_$size
  bash "$here/make_tree.sh" "$tree" "$size"
  entries=$(($(find "$tree" | wc -l) - 1))
  bench_start_quillbox "$serve" "$tree" "$BENCH_TMP/receive" "$BENCH_TMP/quillbox_$size.log"
  idle_kib=$(bench_mem_kib "$QB_PID" VmRSS)
  reps=$(((100000 + entries - 1) / entries))
  walk "$tree" 1 >/dev/null
  bytes=$(page_bytes)
  walk_t=() page_t=()
  for _ in $(seq "$runs"); do
    walk_t+=("$(walk "$tree" "$reps")")
    page_t+=("$(page "$reps")")
  done
  after_kib=$(bench_mem_kib "$QB_PID" VmRSS)
  peak_kib=$(bench_mem_kib "$QB_PID" VmHWM)
  kill -TERM "$QB_PID"
  wait "$QB_PID" 2>/dev/null || true

  walk_med=$(bench_median "${walk_t[@]}")
  page_med=$(bench_median "${page_t[@]}")
  ratio=$(bench_ratio "$page_med" "$walk_med")
  met=$(awk -v r="$ratio" 'BEGIN { print (r <= 2) ? "met" : "MISSED" }')
  [ "$met" = met ] || all_met=0
  per_entry=$(awk -v t="$page_med" -v n="$entries" 'BEGIN { printf "%.3f", t * 1e6 / n }')
  walk_per_entry=$(awk -v t="$walk_med" -v n="$entries" 'BEGIN { printf "%.3f", t * 1e6 / n }')
  bytes_per_entry=$(awk -v b="$bytes" -v n="$entries" 'BEGIN { printf "%.0f", b / n }')
  [ -n "$first_per_entry" ] || { first_per_entry=$per_entry; first_walk_per_entry=$walk_per_entry; }
  last_per_entry=$per_entry last_walk_per_entry=$walk_per_entry
  bench_summary "share page, $entries entries: time / bare walk" "$ratio" "<= 2" "$met"
  # Memory handed back once the pages have gone out: a program left open all day.
  kept_kib=$((after_kib - idle_kib))
  returned=$(awk -v k="$kept_kib" 'BEGIN { print (k <= 4096) ? "met" : "MISSED" }')
  [ "$returned" = met ] || all_met=0
  bench_summary "share page, $entries entries: RSS after the pages - idle" "$kept_kib KiB" "<= 4096 KiB" "$returned"
  rows+="| $entries | $walk_med | $page_med | **$ratio** ($met) | $walk_per_entry | $per_entry | $bytes | $bytes_per_entry | $idle_kib | $after_kib ($returned) | $peak_kib |"$'\n'
  rm -rf "$tree"
done

growth=$(bench_ratio "$last_per_entry" "$first_per_entry")
walk_growth=$(bench_ratio "$last_walk_per_entry" "$first_walk_per_entry")
# Judged against the walk's own growth: a bigger tree also falls out of the CPU caches, which
# slows the walk per entry as much; quadratic building would show as growth beyond that.
relative=$(bench_ratio "$growth" "$walk_growth")
flat=$(awk -v g="$relative" 'BEGIN { print (g <= 1.5) ? "met" : "MISSED" }')
bench_summary "share page: growth of time per entry, largest tree / smallest, relative to the walk's" \
  "$relative" "flat (<= 1.5)" "$flat"

cat <<EOF
## Share page

Trees of folders of 100 files (a quarter with non-ASCII, space, & ' % in their names), $runs runs
each, the bare walk \`find TREE -printf '%s'\` and \`curl /\` interleaved, caches warm. Times are
medians in seconds per tree; each sample repeats the walk or the fetch enough times in one
process to cover 100 000 entries, so process start is left out (find: its start over as many
empty folders is subtracted; curl: the sum of its per-transfer times, connect to last byte).

| entries | walk (s) | page, last byte (s) | page / walk (target <= 2) | walk per entry (µs) | page per entry (µs) | page bytes | bytes per entry | RSS idle (KiB) | RSS after pages (KiB; target: idle + 4096) | peak RSS (KiB) |
|---|---|---|---|---|---|---|---|---|---|---|
$rows
Time per entry, largest tree / smallest: page $growth, walk $walk_growth; the page's growth
relative to the walk's: **$relative** (target: flat, <= 1.5: $flat)

EOF
