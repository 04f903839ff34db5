#!/usr/bin/env bash
# The benchmark with a signature database of the published one's size (about 8.6 million
# signatures in the mix of 2023, 3.6 million in that of 2026, made by build/make_sigdb and
# kept in bench/out/sigdb, or sigdb-2026): its load time and
# memory in clamscan and clamd, then bench/area_bench.sh with it through one clamd that all
# conversions share, Morvel with clamscan per archive (MORVEL_CLAMD=off), the small test
# database both ways, and Morvel's own cost per archive at a large area. Each step writes
# its report to bench/out/STEP.txt (shown when the step ends); what is reported are figures, never verdicts.
#
#   bench/clam_bench.sh [STEP...]   load big clamscan small growth (default: all, in order)
#   MORVEL_BENCH_BUILD=DIR          the build to measure (default: build/)
#   MORVEL_BENCH_GROWTH=N           the large area of the growth step (default 10000)
#   MORVEL_BENCH_MIX=2023|2026      the database's mix (default 2023); reports of 2026 are
#                                   bench/out/STEP-2026.txt
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BENCH_BUILD:-$top/build}
out=$top/bench/out
mix=${MORVEL_BENCH_MIX:-2023}
case $mix in
  2023) sigdb=$out/sigdb suffix= ;;
  2026) sigdb=$out/sigdb-2026 suffix=-2026 ;;
  *) echo "clam_bench: no mix $mix" >&2; exit 2 ;;
esac
small=$top/dosbin/eicar.ndb
export MORVEL_BENCH_BUILD=$build

for tool in "$build/make_sigdb" /usr/sbin/clamd clamscan clamdscan /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "clam_bench: $tool is missing" >&2; exit 1; }
done

# The database, made again when the generator changed.
stamp="$(md5sum <"$build/make_sigdb" | cut -d' ' -f1) $mix"
if [ "$(cat "$sigdb/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "making the signature database in $sigdb..."
  rm -rf "$sigdb" && mkdir -p "$sigdb"
  "$build/make_sigdb" --mix "$mix" "$sigdb"
  cp "$small" "$sigdb/"
  echo "$stamp" >"$sigdb/stamp"
fi

scratch=$(mktemp -d /tmp/mvclam.XXXXXX)
clamd_pid= time_pid= step_out=
stop_daemon() {
  [ -n "$clamd_pid" ] || return 0
  kill "$clamd_pid" 2>/dev/null || true
  wait "$time_pid" || true
  clamd_pid= time_pid=
}
# A step that fails shows what it wrote before it stops.
trap 'stop_daemon; [ -z "$step_out" ] || cat "$step_out"; rm -rf "$scratch"' EXIT

now() { date +%s.%N; }
since() { awk -v s="$1" -v e="$(now)" 'BEGIN { printf "%.2f", e - s }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
status_kb() { awk -v f="$1:" '$1 == f { print $2 }' "/proc/$clamd_pid/status"; }

# start_daemon DB: one clamd of the benchmark's own over DB, in the foreground, its
# configuration in $conf; its load time into $load_secs. Its cache of clean files is off:
# every upload is new to a board's daemon, and the conversions that run after another
# would otherwise find the same files known.
start_daemon() {
  local dir=$scratch/clamd
  rm -rf "$dir" && mkdir -p "$dir"
  conf=$dir/clamd.conf
  printf '%s\n' "Foreground yes" "LocalSocket $dir/clamd.sock" "DatabaseDirectory $1" \
    "LogFile $dir/clamd.log" "SelfCheck 3600" "ConcurrentDatabaseReload no" "DisableCache yes" >"$conf"
  if [ -f "$1" ]; then
    mkdir "$dir/db" && ln -s "$1" "$dir/db/" && sed -i "s|^DatabaseDirectory .*|DatabaseDirectory $dir/db|" "$conf"
  fi
  local start
  start=$(now)
  /usr/bin/time -f '%M %e' -o "$dir/time.out" /usr/sbin/clamd -c "$conf" >"$dir/clamd.out" 2>&1 &
  time_pid=$!
  until [ -S "$dir/clamd.sock" ] && clamdscan -c "$conf" --ping 1 >/dev/null 2>&1; do
    kill -0 "$time_pid" 2>/dev/null || { echo "clam_bench: clamd did not start:" >&2; tail -5 "$dir/clamd.out" >&2; exit 1; }
    sleep 0.1
  done
  load_secs=$(since "$start")
  clamd_pid=$(<"/proc/$time_pid/task/$time_pid/children")
  clamd_pid=${clamd_pid%% *}
}

# area_runs LABEL SIZES... with the environment given: area_bench.sh's report.
area_runs() {
  local label=$1
  shift
  "$top/bench/area_bench.sh" "$@" >"$scratch/$label.txt" 2>&1 ||
    { cat "$scratch/$label.txt" >&2; exit 1; }
  cat "$scratch/$label.txt"
}

step_load() {
  echo "database: $(find "$sigdb" -name '*.[hmnl][ds]b' -exec cat {} + | wc -l) signatures in $(du -sh "$sigdb" | cut -f1)"
  printf 'clean\r\n' >"$scratch/HELLO.TXT"
  local start
  for k in 1 2; do
    start=$(now)
    /usr/bin/time -f '%M' -o "$scratch/time.out" clamscan --no-summary -d "$sigdb" "$scratch/HELLO.TXT" >/dev/null
    echo "clamscan -d DB, one small file: $(since "$start") s, max RSS $(mb "$(cat "$scratch/time.out")") MB"
  done
  start_daemon "$sigdb"
  echo "clamd: answers after $load_secs s, resident $(mb "$(status_kb VmRSS)") MB (peak $(mb "$(status_kb VmHWM)") MB)"
  stop_daemon
}

step_big() {
  start_daemon "$sigdb"
  echo "clamd over the database: answers after $load_secs s, resident $(mb "$(status_kb VmRSS)") MB"
  MORVEL_BENCH_DB=$sigdb MORVEL_BENCH_CLAMD_CONF=$conf area_runs big 100 1000
  echo "clamd after the runs: resident $(mb "$(status_kb VmRSS)") MB, peak $(mb "$(status_kb VmHWM)") MB"
  stop_daemon
}

step_clamscan() {
  MORVEL_CLAMD=off MORVEL_BENCH_DB=$sigdb MORVEL_BENCH_RUNS=morvel MORVEL_BENCH_REPEAT=1 area_runs clamscan 20
}

step_small() {
  echo "--- MORVEL_CLAMD=off: clamscan per archive in Morvel and the loops"
  MORVEL_CLAMD=off area_runs small_off 100 1000
  start_daemon "$small"
  echo "--- one clamd over the test database (answers after $load_secs s) for all three"
  MORVEL_BENCH_CLAMD_CONF=$conf area_runs small_clamd 100 1000
  echo "clamd after the runs: resident $(mb "$(status_kb VmRSS)") MB, peak $(mb "$(status_kb VmHWM)") MB"
  stop_daemon
}

step_growth() {
  start_daemon "$small"
  MORVEL_BENCH_CLAMD_CONF=$conf MORVEL_BENCH_RUNS="morvel plain" MORVEL_BENCH_REPEAT=1 \
    area_runs growth 100 "${MORVEL_BENCH_GROWTH:-10000}"
  stop_daemon
}

steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(load big clamscan small growth)
mkdir -p "$out"
for s in "${steps[@]}"; do
  case $s in load | big | clamscan | small | growth) ;; *) echo "clam_bench: no step $s" >&2; exit 2 ;; esac
  echo "=== $s ($(date -u +%H:%M) UTC)"
  step_out=$out/$s$suffix.txt
  "step_$s" >"$step_out"
  cat "$step_out"
  step_out=
done
