#!/usr/bin/env bash
# Upload benchmark: a multipart upload over loopback with curl -F into the receive
# folder, against dd ... conv=fsync of the same bytes to the same disk (the same durability: the
# server fsyncs before it answers "OK"), interleaved A B A B. Prints the median rates, their
# ratio and the server's peak resident memory (VmHWM), with the server's CPU time per upload.
# Over loopback, curl, the kernel and the server share the CPUs: on a small or busy machine the
# upload is bounded by them rather than by the disk, which the CPU time helps to tell apart.
#
#   bench/upload_bench.sh [PATH_TO_quillbox-serve]     (default: build/bin/quillbox-serve)
#
# Environment:
#   QB_BENCH_SIZE_MIB  size of the uploaded file in MiB (default 2048)
#   QB_BENCH_ROUNDS    rounds of A B (default 3)
#   QB_BENCH_DIR       folder to work in, on the disk to measure (default: $TMPDIR or /var/tmp)
#
# Builds nothing. Needs curl, dd, cmp and about 3 x the size free on that disk.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
serve=${1:-$root/build/bin/quillbox-serve}
size_mib=${QB_BENCH_SIZE_MIB:-2048}
rounds=${QB_BENCH_ROUNDS:-3}
base=${QB_BENCH_DIR:-${TMPDIR:-/var/tmp}}

if [ ! -x "$serve" ]; then
  echo "upload_bench: no quillbox-serve at $serve (build first, or pass its path)" >&2
  exit 2
fi
for tool in curl dd cmp; do
  command -v "$tool" > /dev/null || { echo "upload_bench: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "$base/quillbox-upload-bench-XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; wait "$server_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fs_type=$(stat -f -c %T "$work")
if [ "$fs_type" = tmpfs ] || [ "$fs_type" = ramfs ]; then
  echo "upload_bench: warning: $work is on $fs_type, not a disk; set QB_BENCH_DIR" >&2
fi

mkdir -p "$work/send" "$work/receive" "$work/dd"
src="$work/source.bin"
echo "upload_bench: $size_mib MiB, $rounds rounds, in $work ($fs_type)"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$src"
cat "$src" > /dev/null  # both sides read the source from the page cache

"$serve" "$work/send" "$work/receive" 0 > "$work/serve.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^quillbox-serve: listening on port \([0-9]*\).*/\1/p' "$work/serve.log")
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "upload_bench: the server did not start:" >&2
  cat "$work/serve.log" >&2
  exit 1
fi

now() { date +%s.%N; }
ticks=$(getconf CLK_TCK)
server_cpu() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$server_pid/stat"; }
rate() { awk -v mib="$size_mib" -v s="$1" -v e="$2" 'BEGIN { printf "%.1f", mib / (e - s) }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

upload_rates=()
upload_cpu=()
dd_rates=()
for round in $(seq "$rounds"); do
  # A: upload; the reply comes only after the server has fsynced and renamed the file.
  rm -f "$work/receive/upload.bin"; sync
  cpu_start=$(server_cpu)
  start=$(now)
  reply=$(curl -sS --max-time 3600 -F "file=@$src;filename=upload.bin" "http://127.0.0.1:$port/upload")
  end=$(now)
  cpu_end=$(server_cpu)
  if [ "$reply" != OK ]; then
    echo "upload_bench: the upload was answered '$reply'" >&2
    exit 1
  fi
  if [ "$round" = 1 ] && ! cmp -s "$src" "$work/receive/upload.bin"; then
    echo "upload_bench: the stored file differs from the source" >&2
    exit 1
  fi
  upload_rates+=("$(rate "$start" "$end")")
  upload_cpu+=("$(awk -v a="$cpu_start" -v b="$cpu_end" 'BEGIN { printf "%.2f", b - a }')")

  # B: dd of the same bytes to the same disk, durable before it ends.
  rm -f "$work/dd/copy.bin"; sync
  start=$(now)
  dd if="$src" of="$work/dd/copy.bin" bs=1M conv=fsync status=none
  end=$(now)
  dd_rates+=("$(rate "$start" "$end")")
  echo "round $round: upload ${upload_rates[-1]} MiB/s (server CPU ${upload_cpu[-1]} s), dd ${dd_rates[-1]} MiB/s"
done

hwm_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$server_pid/status")
upload_median=$(median "${upload_rates[@]}")
dd_median=$(median "${dd_rates[@]}")
echo "median upload: $upload_median MiB/s"
echo "median dd conv=fsync: $dd_median MiB/s"
echo "median server CPU time per upload: $(median "${upload_cpu[@]}") s"
awk -v u="$upload_median" -v d="$dd_median" 'BEGIN { printf "ratio upload/dd: %.2f\n", u / d }'
awk -v k="$hwm_kib" 'BEGIN { printf "server peak resident memory (VmHWM): %.1f MiB\n", k / 1024 }'
