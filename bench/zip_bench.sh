#!/usr/bin/env bash
# Zip download overhead: the whole-folder zip route's time to the last byte (curl) against the
# same "7z a -tzip" run by hand, interleaved A B A B over one folder of mixed files. Prints a
# Markdown section.
#   bench/zip_bench.sh PATH/TO/quillbox-serve     (7z is taken from beside it)
# Environment: ZIP_BENCH_MB (2048, the folder's size in MiB), ZIP_BENCH_ROUNDS (3).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap bench_cleanup EXIT

serve=$(realpath "${1:?usage: zip_bench.sh PATH/TO/quillbox-serve}")
sevenzip=$(dirname "$serve")/7z
megabytes=${ZIP_BENCH_MB:-2048}
rounds=${ZIP_BENCH_ROUNDS:-3}
[ -x "$sevenzip" ] || { echo "zip_bench: no 7z beside $serve" >&2; exit 2; }

# Mixed content: half incompressible (photos, videos), a third text-like, the rest many small
# files in 32 folders.
bench_make_tmp
send=$BENCH_TMP/send
mkdir -p "$send/media" "$send/text" "$send/small" "$BENCH_TMP/receive"
media=$((megabytes / 2)) text=$((megabytes / 3))
small=$((megabytes - media - text))
for i in $(seq 8); do
  head -c $((media * 1048576 / 8)) /dev/urandom >"$send/media/clip$i.bin"
done
for i in $(seq 4); do
  head -c $((text * 1048576 / 8)) /dev/urandom | base64 >"$send/text/log$i.txt"
done
for d in $(seq 0 31); do mkdir -p "$send/small/d$d"; done
for i in $(seq "$((small * 16))"); do # 64 KiB each
  head -c 49152 /dev/urandom | base64 -w 0 >"$send/small/d$((i % 32))/f$i.txt"
done
sync
files=$(find "$send" -type f | wc -l)

bench_start_quillbox "$serve" "$send" "$BENCH_TMP/receive" "$BENCH_TMP/quillbox.log"

route_once() {
  local seconds bytes
  read -r seconds bytes < <(curl -sS --max-time 3600 -o /dev/null \
    -w '%{time_total} %{size_download}\n' "http://127.0.0.1:$QB_PORT/downloadzip/all.zip")
  [ "$bytes" -gt 22 ] || { echo "zip_bench: the route sent no archive" >&2; exit 1; }
  echo "$seconds $bytes"
}
by_hand_once() {
  local archive=$BENCH_TMP/by-hand.zip start end
  rm -f "$archive"
  start=$(bench_now)
  "$sevenzip" a -tzip "$archive" "$send/*" >/dev/null
  end=$(bench_now)
  rm -f "$archive"
  bench_elapsed "$start" "$end"
}

read -r _ archive_bytes < <(route_once)
by_hand_once >/dev/null
route_t=() hand_t=() ratios=()
for _ in $(seq "$rounds"); do
  read -r t _ < <(route_once)
  route_t+=("$t")
  hand_t+=("$(by_hand_once)")
  ratios+=("$(bench_ratio "$t" "${hand_t[-1]}")")
done

route_med=$(bench_median "${route_t[@]}")
hand_med=$(bench_median "${hand_t[@]}")
# Neighbouring runs share the machine's load, so the median of the per-round ratios is the
# figure held against the target.
ratio=$(bench_median "${ratios[@]}" | xargs printf '%.3f')
overhead=$(awk -v q="$ratio" 'BEGIN { printf "%.1f", (q - 1) * 100 }')
verdict=$(awk -v q="$ratio" 'BEGIN { print (q < 1.05) ? "met" : "MISSED" }')
bench_summary "zip ${megabytes} MiB folder: time / 7z by hand" "$ratio" "< 1.05" "$verdict"

cat <<EOF
## Zip download of a ${megabytes} MiB folder

\`/downloadzip/all.zip\` fetched with curl (time to the last byte: 7z builds the archive, then
it is sent), against the same \`7z a -tzip ARCHIVE SEND/*\` run by hand, $rounds rounds each after
one warm-up, interleaved. The folder holds $files files: half incompressible data, a third
base64 text, the rest 64 KiB text files in 32 folders; the archive is $archive_bytes bytes.

| | median time (s) |
|---|---|
| 7z by hand | $hand_med |
| zip route, last byte | $route_med |

Median of the per-round ratios route / by hand: **$ratio**, overhead $overhead % (target < 5 %:
$verdict).

All times (s), by hand: ${hand_t[*]}; route: ${route_t[*]}; per-round ratios: ${ratios[*]}

EOF
