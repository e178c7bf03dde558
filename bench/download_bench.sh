#!/usr/bin/env bash
# Download of one large file from page cache over loopback with curl: quillbox-serve against
# nginx (sendfile on) serving the same file, interleaved. Prints a Markdown section.
#   bench/download_bench.sh PATH/TO/quillbox-serve
# Environment: QB_DOWNLOAD_MIB (4096), QB_DOWNLOAD_RUNS (5), QB_SMALL_MIB (256, the smaller
# file whose peak memory is compared with the large one's).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap bench_cleanup EXIT

serve=${1:?usage: download_bench.sh PATH/TO/quillbox-serve}
mib=${QB_DOWNLOAD_MIB:-4096}
runs=${QB_DOWNLOAD_RUNS:-5}
small_mib=${QB_SMALL_MIB:-256}

bench_make_tmp
send=$BENCH_TMP/send
mkdir -p "$send" "$BENCH_TMP/receive"
# Real blocks, not a sparse file, so both servers read the same cached pages.
dd if=/dev/zero of="$send/big.bin" bs=1M count="$mib" status=none
dd if=/dev/zero of="$send/small.bin" bs=1M count="$small_mib" status=none
cat "$send/big.bin" "$send/small.bin" >/dev/null
bytes=$(stat -c %s "$send/big.bin")

bench_start_quillbox "$serve" "$send" "$BENCH_TMP/receive" "$BENCH_TMP/quillbox.log"
bench_start_nginx "$send" "$BENCH_TMP/nginx"
idle_kib=$(bench_mem_kib "$QB_PID" VmRSS)
hz=$(bench_ticks_per_second)

# One download; prints "seconds cpu_seconds" (cpu of the server process pid).
fetch() {
  local url=$1 pid=$2 expect=$3 before after out
  before=$(bench_cpu_ticks "$pid")
  out=$(curl -sS --max-time 600 -o /dev/null -w '%{size_download} %{time_total}' "$url")
  after=$(bench_cpu_ticks "$pid")
  set -- $out
  if [ "$1" != "$expect" ]; then echo "short download from $url: $1 of $expect bytes" >&2; exit 1; fi
  awk -v t="$2" -v c=$((after - before)) -v hz="$hz" 'BEGIN { printf "%s %.3f\n", t, c / hz }'
}

small_bytes=$(stat -c %s "$send/small.bin")
fetch "http://127.0.0.1:$QB_PORT/download/small.bin" "$QB_PID" "$small_bytes" >/dev/null
peak_small_kib=$(bench_mem_kib "$QB_PID" VmHWM)

# Warm-up of both, then A B A B.
fetch "http://127.0.0.1:$NGINX_PORT/big.bin" "$NGINX_PID" "$bytes" >/dev/null
fetch "http://127.0.0.1:$QB_PORT/download/big.bin" "$QB_PID" "$bytes" >/dev/null
nginx_t=() nginx_c=() qb_t=() qb_c=() ratios=()
for _ in $(seq "$runs"); do
  read -r t c < <(fetch "http://127.0.0.1:$NGINX_PORT/big.bin" "$NGINX_PID" "$bytes")
  nginx_t+=("$t") nginx_c+=("$c")
  read -r t c < <(fetch "http://127.0.0.1:$QB_PORT/download/big.bin" "$QB_PID" "$bytes")
  qb_t+=("$t") qb_c+=("$c")
  ratios+=("$(bench_ratio "${nginx_t[-1]}" "$t")")
done
peak_big_kib=$(bench_mem_kib "$QB_PID" VmHWM)

mem_verdict=$(bench_memory_verdict "$peak_small_kib" "$peak_big_kib")
gib=$(awk -v b="$bytes" 'BEGIN { printf "%.6f", b / 1073741824 }')
rate() { awk -v b="$bytes" -v t="$1" 'BEGIN { printf "%.0f", b / 1048576 / t }'; }
per_gib() { awk -v c="$1" -v g="$gib" 'BEGIN { printf "%.3f", c / g }'; }
nginx_med=$(bench_median "${nginx_t[@]}")
qb_med=$(bench_median "${qb_t[@]}")
nginx_rate=$(rate "$nginx_med")
qb_rate=$(rate "$qb_med")
ratio=$(bench_ratio "$nginx_med" "$qb_med")
verdict=$(awk -v r="$ratio" 'BEGIN { print (r >= 0.95) ? "met" : "MISSED" }')
nginx_cpu=$(per_gib "$(bench_median "${nginx_c[@]}")")
qb_cpu=$(per_gib "$(bench_median "${qb_c[@]}")")
round_ratio=$(bench_median "${ratios[@]}" | xargs printf '%.3f')
bench_summary "download ${mib} MiB: rate / nginx" "$ratio" ">= 0.95" "$verdict"
bench_summary "download: server CPU per GiB, Quillbox / nginx" \
  "$(bench_ratio "$qb_cpu" "$nginx_cpu")" "(shown)" "$qb_cpu s / $nginx_cpu s"
bench_summary "download: peak memory, ${mib} MiB file / ${small_mib} MiB file" \
  "$peak_big_kib / $peak_small_kib KiB" "no growth with the size" "$mem_verdict"

cat <<EOF
## Download of a ${mib} MiB file from page cache

curl over loopback, $runs runs each after one warm-up, the two servers interleaved. Server CPU
is utime + stime of the server process from /proc/PID/stat.

| server | median time (s) | median rate (MiB/s) | server CPU per GiB (s) |
|---|---|---|---|
| nginx $(/usr/sbin/nginx -v 2>&1 | sed 's/.*nginx\///'), sendfile on | $nginx_med | $nginx_rate | $nginx_cpu |
| quillbox-serve | $qb_med | $qb_rate | $qb_cpu |

Rate ratio Quillbox / nginx: **$ratio** (target >= 0.95: $verdict); median of the per-round
ratios: $round_ratio.

All times (s), nginx: ${nginx_t[*]}; Quillbox: ${qb_t[*]}

| quillbox-serve memory | KiB |
|---|---|
| resident idle | $idle_kib |
| peak after a ${small_mib} MiB download | $peak_small_kib |
| peak after the ${mib} MiB downloads | $peak_big_kib |

Peak memory independent of the file size (at most 1 MiB more for the large file): $mem_verdict.

EOF
