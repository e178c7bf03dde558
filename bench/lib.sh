# Helpers shared by the benchmark scripts; sourced, not run.
# Every server started here is recorded in BENCH_PIDS and stopped by bench_cleanup, which the
# sourcing script runs from its EXIT trap.

BENCH_PIDS=()
BENCH_TMP=""

bench_cleanup() {
  local pid
  for pid in "${BENCH_PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${BENCH_PIDS[@]}"; do
    # Bounded wait, then force: a stuck server must not hold the run.
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  BENCH_PIDS=()
  if [ -n "$BENCH_TMP" ] && [ -d "$BENCH_TMP" ]; then rm -rf "$BENCH_TMP"; fi
}

bench_make_tmp() {
  BENCH_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillbox-bench.XXXXXX")
}

# Seconds since the epoch with microseconds, without starting a process.
bench_now() { echo "$EPOCHREALTIME"; }
bench_elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }

# Median of the numbers given as arguments.
bench_median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bench_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "nan"; else printf "%.3f", a / b }'; }

# A loopback port nobody listens on right now (bounded search).
bench_free_port() {
  local port
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return 0; fi
  done
  echo "no free port found" >&2
  return 1
}

bench_wait_port() {
  local port=$1
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "nothing listens on port $port" >&2
  return 1
}

# Starts quillbox-serve on a free port; sets QB_PID and QB_PORT.
bench_start_quillbox() {
  local serve=$1 send=$2 receive=$3 log=$4
  QB_PORT=$(bench_free_port)
  "$serve" "$send" "$receive" "$QB_PORT" >"$log" 2>&1 &
  QB_PID=$!
  BENCH_PIDS+=("$QB_PID")
  bench_wait_port "$QB_PORT"
}

# Starts a single-process nginx (no master, so its CPU time is one /proc entry) serving root
# with sendfile, with every file it writes inside dir; extra is more http-level directives.
# Sets NGINX_PID and NGINX_PORT.
bench_start_nginx() {
  local root=$1 dir=$2 extra=${3:-}
  NGINX_PORT=$(bench_free_port)
  mkdir -p "$dir"
  cat >"$dir/nginx.conf" <<EOF
daemon off;
master_process off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $dir/body;
  proxy_temp_path $dir/proxy;
  fastcgi_temp_path $dir/fastcgi;
  uwsgi_temp_path $dir/uwsgi;
  scgi_temp_path $dir/scgi;
  default_type application/octet-stream;
  sendfile on;
  tcp_nopush on;
  $extra
  server {
    listen 127.0.0.1:$NGINX_PORT;
    root $root;
  }
}
EOF
  /usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" >/dev/null 2>&1 &
  NGINX_PID=$!
  BENCH_PIDS+=("$NGINX_PID")
  bench_wait_port "$NGINX_PORT"
}

# utime + stime of a process, in clock ticks.
bench_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
bench_ticks_per_second() { getconf CLK_TCK; }

# VmRSS or VmHWM of a process, in KiB.
bench_mem_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

# One row of the report's summary: what, figure, target, verdict. Written to the file named by
# QB_SUMMARY when bench/run sets it; running a script alone prints no summary.
bench_summary() {
  if [ -n "${QB_SUMMARY:-}" ]; then printf '| %s | %s | %s | %s |\n' "$@" >>"$QB_SUMMARY"; fi
}

# Whether memory stays flat with the size: "met" when the peak after the large transfer (second
# argument, KiB) is at most 1 MiB above the peak after the small one (first argument).
bench_memory_verdict() {
  awk -v s="$1" -v b="$2" 'BEGIN { print (b - s <= 1024) ? "met" : "MISSED" }'
}
