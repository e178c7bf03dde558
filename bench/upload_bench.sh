#!/usr/bin/env bash
# Upload of one large file over loopback with curl -F into the receive folder, against
# dd ... conv=fsync of the same bytes to the same disk (the same durability: the server fsyncs
# before it answers "OK"), interleaved A B A B. Prints a Markdown section.
#   bench/upload_bench.sh PATH/TO/quillbox-serve
# Environment: QB_BENCH_SIZE_MIB (4096), QB_BENCH_ROUNDS (3), QB_SMALL_MIB (256, the smaller
# upload whose peak memory is compared with the large one's), QB_BENCH_DIR (the folder to work
# in, on the disk to measure; default $TMPDIR or /var/tmp). Needs about 3 x the size free there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
trap bench_cleanup EXIT

serve=${1:?usage: upload_bench.sh PATH/TO/quillbox-serve}
mib=${QB_BENCH_SIZE_MIB:-4096}
rounds=${QB_BENCH_ROUNDS:-3}
small_mib=${QB_SMALL_MIB:-256}

TMPDIR=${QB_BENCH_DIR:-${TMPDIR:-/var/tmp}} bench_make_tmp
fs_type=$(stat -f -c %T "$BENCH_TMP")
case $fs_type in
  tmpfs | ramfs) echo "upload_bench: $BENCH_TMP is on $fs_type, not a disk; set QB_BENCH_DIR" >&2 ;;
esac
mkdir -p "$BENCH_TMP/send" "$BENCH_TMP/receive" "$BENCH_TMP/dd"
src=$BENCH_TMP/source.bin small=$BENCH_TMP/small.bin
head -c "$((mib * 1048576))" /dev/urandom >"$src"
head -c "$((small_mib * 1048576))" /dev/urandom >"$small"
cat "$src" "$small" >/dev/null # both sides read their source from the page cache

bench_start_quillbox "$serve" "$BENCH_TMP/send" "$BENCH_TMP/receive" "$BENCH_TMP/quillbox.log"
idle_kib=$(bench_mem_kib "$QB_PID" VmRSS)
hz=$(bench_ticks_per_second)

# One upload of file; checks the reply, prints "seconds server_cpu_seconds". The reply comes
# only after the server has fsynced and renamed the file.
upload() {
  local file=$1 before after out
  rm -f "$BENCH_TMP/receive/upload.bin"
  sync
  before=$(bench_cpu_ticks "$QB_PID")
  out=$(curl -sS --max-time 3600 -w ' %{time_total}' -F "file=@$file;filename=upload.bin" \
    "http://127.0.0.1:$QB_PORT/upload")
  after=$(bench_cpu_ticks "$QB_PID")
  set -- $out
  if [ "$1" != OK ]; then echo "upload_bench: the upload was answered '$1'" >&2; exit 1; fi
  awk -v t="$2" -v c=$((after - before)) -v hz="$hz" 'BEGIN { printf "%s %.3f\n", t, c / hz }'
}
# The same bytes as a plain (not multipart) body: the server reads and drops it, so this is
# what curl, loopback and the server's receiving alone cost. Prints seconds.
transport() {
  local out
  out=$(curl -sS --max-time 3600 -w ' %{time_total}' -X POST -T "$src" \
    -H 'Content-Type: application/octet-stream' "http://127.0.0.1:$QB_PORT/upload")
  set -- $out
  if [ "$1" != "No" ]; then echo "upload_bench: the plain body was answered '$out'" >&2; exit 1; fi
  echo "$3"
}
# dd of the same bytes to the same disk, durable before it ends; prints seconds.
copy() {
  local start end
  rm -f "$BENCH_TMP/dd/copy.bin"
  sync
  start=$(bench_now)
  dd if="$src" of="$BENCH_TMP/dd/copy.bin" bs=1M conv=fsync status=none
  end=$(bench_now)
  bench_elapsed "$start" "$end"
}

upload "$small" >/dev/null
peak_small_kib=$(bench_mem_kib "$QB_PID" VmHWM)
upload "$src" >/dev/null # warm-up, and the stored file is checked once
if ! cmp -s "$src" "$BENCH_TMP/receive/upload.bin"; then
  echo "upload_bench: the stored file differs from the source" >&2
  exit 1
fi
copy >/dev/null
up_t=() up_c=() dd_t=() drop_t=() ratios=()
for _ in $(seq "$rounds"); do
  read -r t c < <(upload "$src")
  up_t+=("$t") up_c+=("$c")
  dd_t+=("$(copy)")
  ratios+=("$(bench_ratio "${dd_t[-1]}" "$t")")
  drop_t+=("$(transport)")
done
peak_big_kib=$(bench_mem_kib "$QB_PID" VmHWM)

gib=$(awk -v m="$mib" 'BEGIN { printf "%.6f", m / 1024 }')
rate() { awk -v m="$mib" -v t="$1" 'BEGIN { printf "%.0f", m / t }'; }
up_med=$(bench_median "${up_t[@]}")
dd_med=$(bench_median "${dd_t[@]}")
ratio=$(bench_ratio "$dd_med" "$up_med")
round_ratio=$(bench_median "${ratios[@]}" | xargs printf '%.3f')
drop_med=$(bench_median "${drop_t[@]}")
verdict=$(awk -v r="$ratio" 'BEGIN { print (r >= 0.9) ? "met" : "MISSED" }')
cpu=$(awk -v c="$(bench_median "${up_c[@]}")" -v g="$gib" 'BEGIN { printf "%.3f", c / g }')
mem_verdict=$(bench_memory_verdict "$peak_small_kib" "$peak_big_kib")
bench_summary "upload ${mib} MiB: rate / dd conv=fsync" "$ratio" ">= 0.9" "$verdict"
bench_summary "upload: peak memory, ${mib} MiB file / ${small_mib} MiB file" \
  "$peak_big_kib / $peak_small_kib KiB" "no growth with the size" "$mem_verdict"

cat <<EOF
## Upload of a ${mib} MiB file

\`curl -F\` multipart upload over loopback into the receive folder (the reply comes after the
server's fsync and rename), against \`dd bs=1M conv=fsync\` of the same bytes to the same disk
($fs_type), $rounds rounds each after one warm-up, interleaved. Source files are in page cache.

| writer | median time (s) | median rate (MiB/s) | server CPU per GiB (s) |
|---|---|---|---|
| dd conv=fsync | $dd_med | $(rate "$dd_med") | |
| quillbox-serve upload | $up_med | $(rate "$up_med") | $cpu |
| transport only (diagnostic: plain body, read and dropped) | $drop_med | $(rate "$drop_med") | |

Rate ratio upload / dd: **$ratio** (target >= 0.9: $verdict); median of the per-round ratios:
$round_ratio.

All times (s), dd: ${dd_t[*]}; upload: ${up_t[*]}; transport only: ${drop_t[*]}

| quillbox-serve memory | KiB |
|---|---|
| resident idle | $idle_kib |
| peak after a ${small_mib} MiB upload | $peak_small_kib |
| peak after the ${mib} MiB uploads | $peak_big_kib |

Peak memory independent of the upload size (at most 1 MiB more for the large file): $mem_verdict.

EOF
