#!/usr/bin/env bash
# Zip download overhead: the whole-folder zip route's time to the last byte (curl) against the
# same "7z a -tzip" run by hand, interleaved A B A B over one folder of mixed files.
#
#   bench/zip_bench.sh [path/to/quillbox-serve]
#
# ZIP_BENCH_MB      size of the folder in MiB (default 1024)
# ZIP_BENCH_ROUNDS  timed rounds of each (default 3), after one untimed warm-up of each
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
serve=$(realpath "${1:-$root/build/bin/quillbox-serve}")
sevenzip="$(dirname "$serve")/7z"
megabytes=${ZIP_BENCH_MB:-1024}
rounds=${ZIP_BENCH_ROUNDS:-3}
[ -x "$serve" ] || { echo "no server at $serve (build first)" >&2; exit 2; }
[ -x "$sevenzip" ] || { echo "no 7z beside $serve" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-zip-bench-XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Mixed content: half incompressible (photos, videos), a third text-like, the rest many small files.
send="$work/send"
mkdir -p "$send/media" "$send/text" "$send/small" "$work/receive"
echo "making a folder of $megabytes MiB in $send"
media=$((megabytes / 2)); text=$((megabytes / 3)); small=$((megabytes - media - text))
for i in $(seq 1 8); do
  head -c $((media * 1024 * 1024 / 8)) /dev/urandom > "$send/media/clip$i.bin"
done
for i in $(seq 1 4); do
  head -c $((text * 1024 * 1024 / 8)) /dev/urandom | base64 > "$send/text/log$i.txt"
done
small_count=$((small * 16))  # 64 KiB each
for i in $(seq 1 "$small_count"); do
  dir="$send/small/d$((i % 32))"
  mkdir -p "$dir"
  head -c 49152 /dev/urandom | base64 -w 0 > "$dir/f$i.txt"
done
sync

"$serve" "$send" "$work/receive" 0 > "$work/serve.log" &
server_pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^quillbox-serve: listening on port \([0-9]*\).*/\1/p' "$work/serve.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start" >&2; exit 1; }

route_once() {
  local seconds bytes
  read -r seconds bytes < <(curl -sS -o /dev/null -w '%{time_total} %{size_download}\n' \
    "http://127.0.0.1:$port/downloadzip/all.zip")
  [ "$bytes" -gt 22 ] || { echo "the route sent no archive" >&2; exit 1; }
  echo "$seconds"
}
by_hand_once() {
  local archive="$work/by-hand.zip" start end
  rm -f "$archive"
  start=$(date +%s.%N)
  "$sevenzip" a -tzip "$archive" "$send/*" > /dev/null
  end=$(date +%s.%N)
  rm -f "$archive"
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' 
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

route_once > /dev/null
by_hand_once > /dev/null
route_times=(); hand_times=(); ratios=()
for round in $(seq 1 "$rounds"); do
  route_times+=("$(route_once)")
  hand_times+=("$(by_hand_once)")
  ratios+=("$(awk -v r="${route_times[-1]}" -v h="${hand_times[-1]}" 'BEGIN { print r / h }')")
  printf 'round %d: route %.2f s, by hand %.2f s, ratio %.3f\n' "$round" "${route_times[-1]}" \
    "${hand_times[-1]}" "${ratios[-1]}"
done

route_median=$(printf '%s\n' "${route_times[@]}" | median)
hand_median=$(printf '%s\n' "${hand_times[@]}" | median)
ratio_median=$(printf '%s\n' "${ratios[@]}" | median)
# The median of the per-round ratios is the figure to watch: neighbouring runs share the load.
awk -v r="$route_median" -v h="$hand_median" -v q="$ratio_median" 'BEGIN {
  printf "median: route %.2f s, by hand %.2f s; median ratio route / by hand %.3f (overhead %.1f %%)\n", r, h, q, (q - 1) * 100
}' 
