#!/usr/bin/env bash
# Archives unpacked and scanned ahead (MORVEL_JOBS), side by side: areas of 100 and 1,000
# uploads of every kind converted into LZH through one clamd over the generated database of
# 2026's mix (build/make_sigdb --mix 2026, kept in bench/out/sigdb-2026), by
#   - Morvel at N = 1, 4, 8 and 15 archives at a time (the defaults, Files.BBS rewritten),
#   - the plain loop (unpack, clamdscan --multiscan of the one archive, pack, copy back),
#   - arepack of atool, then clamdscan per archive,
#   - the batch loop: every archive unpacked, one multiscan of them all, every one packed.
# The conversions take turns in each round; per converted archive, the minimum and the
# median of the rounds' wall times. For Morvel also the largest resident size of any of
# its processes (/usr/bin/time) and the daemon's resident size after the run. The machine's
# load is reported before each round: other work on it moves the figures.
#
#   bench/jobs_bench.sh [SIZE...]      default: 100 1000
#   MORVEL_BENCH_ROUNDS=N              rounds per size (default 3)
#   MORVEL_BENCH_JOBS="1 4 8 15"       Morvel's N
#   MORVEL_BENCH_BUILD=DIR             the build to measure (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BENCH_BUILD:-$top/build}
rounds=${MORVEL_BENCH_ROUNDS:-3}
jobs=(${MORVEL_BENCH_JOBS:-1 4 8 15})
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1000)
sigdb=$top/bench/out/sigdb-2026
for tool in "$build/make_sigdb" "$build/morvel" /usr/sbin/clamd clamdscan arepack /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "jobs_bench: $tool is missing" >&2; exit 1; }
done
stamp="$(md5sum <"$build/make_sigdb" | cut -d' ' -f1) 2026"
if [ "$(cat "$sigdb/stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$sigdb" && mkdir -p "$sigdb"
  "$build/make_sigdb" --mix 2026 "$sigdb" >/dev/null
  cp "$top/dosbin/eicar.ndb" "$sigdb/"
  echo "$stamp" >"$sigdb/stamp"
fi

scratch=$(mktemp -d /tmp/mvjobs.XXXXXX)  # short enough for DOS
master=$scratch/master
clamd_pid=
trap '[ -z "$clamd_pid" ] || kill "$clamd_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$master" "$scratch/bin"
ln -s "$build/morvel" "$scratch/bin/morvel"
printf 'P Files.BBS\r\n' >"$scratch/bin/MORVEL.MVX"
# shellcheck source=lib/uploads.sh
source "$top/bench/lib/uploads.sh"

# One daemon for every conversion, threads for every core; its cache of clean files off, as
# every upload is new to a board's daemon.
conf=$scratch/clamd.conf
printf '%s\n' "Foreground yes" "LocalSocket $scratch/clamd.sock" "DatabaseDirectory $sigdb" \
  "MaxThreads $(($(nproc) + 1))" "MaxQueue 400" "DisableCache yes" "SelfCheck 3600" >"$conf"
/usr/sbin/clamd -c "$conf" >"$scratch/clamd.out" 2>&1 &
clamd_pid=$!
until clamdscan -c "$conf" --ping 1 >/dev/null 2>&1; do
  kill -0 "$clamd_pid" 2>/dev/null || { echo "jobs_bench: clamd did not start" >&2; tail -5 "$scratch/clamd.out" >&2; exit 1; }
  sleep 0.5
done
daemon_mb() { awk '$1 == "VmRSS:" { printf "%.0f", $2 / 1024 }' "/proc/$clamd_pid/status"; }
export MORVEL_BENCH_CLAMD_CONF=$conf MORVEL_BENCH_DB=$sigdb

largest=0
for n in "${sizes[@]}"; do ((n > largest)) && largest=$n; done
echo "machine: $(nproc) CPUs; making $largest uploads..."
for ((i = 1; i <= largest; i++)); do make_upload "$i"; done

area=$scratch/area work=$scratch/work
setup() {
  rm -rf "$area" "$work" && mkdir -p "$area"
  head -n "$1" "$scratch/names.all" | while read -r name; do
    cp -p "$master/$name" "$area/"
    printf '%-12s %s\r\n' "$name" "An upload of the board, with a description" >>"$area/Files.BBS"
  done
  head -n "$1" "$scratch/names.all" | grep -Fxf "$scratch/convert.all" >"$scratch/convert.lst"
}
# The archives of the list whose new LZH stands in the area.
made() {
  local c=0 name lzh
  while read -r name; do
    lzh=$area/${name%.*}.LZH
    [ -f "$lzh" ] || continue
    [ "${name##*.}" = LZH ] && cmp -s "$lzh" "$master/$name" && continue
    c=$((c + 1))
  done <"$scratch/convert.lst"
  echo "$c"
}
# run KEY SIZE COMMAND...: one conversion on a fresh area; its ms per converted archive
# appended to $scratch/KEY-SIZE, Morvel's largest process and the daemon's size beside.
run() {
  local key=$1 n=$2 start end ms converted rss
  shift 2
  setup "$n"
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$scratch/time.out" "$@" >"$scratch/run.out" 2>&1 ||
    { echo "jobs_bench: $key failed:" >&2; tail -5 "$scratch/run.out" >&2; exit 1; }
  end=$(date +%s.%N)
  converted=$(made)
  [ "$converted" -eq "$(wc -l <"$scratch/convert.lst")" ] || echo "warning: $key made $converted LZH archives" >&2
  ms=$(awk -v s="$start" -v e="$end" -v c="$converted" 'BEGIN { printf "%.1f", (e - s) * 1000 / c }')
  rss=$(awk '{ printf "%.0f", $1 / 1024 }' "$scratch/time.out")
  echo "$ms $rss $(daemon_mb)" >>"$scratch/$key-$n"
}
# stats FILE: min and median of the first column, the largest of the second and third.
stats() {
  sort -n "$1" | awk '{ ms[NR] = $1; if ($2 > rss) rss = $2; if ($3 > d) d = $3 }
    END { m = NR % 2 ? ms[(NR + 1) / 2] : (ms[NR / 2] + ms[NR / 2 + 1]) / 2
          printf "%8.1f %8.1f %8d %8d", ms[1], m, rss, d }'
}

self=$top/bench/area_bench.sh
for n in "${sizes[@]}"; do
  for ((r = 1; r <= rounds; r++)); do
    echo "-- $n uploads, round $r: load $(cut -d' ' -f1-3 /proc/loadavg) ($(date -u +%H:%M) UTC)"
    for j in "${jobs[@]}"; do
      run "morvel$j" "$n" env -C "$area" MORVEL_SCAN_DB="$sigdb" MORVEL_CLAMD="$scratch/clamd.sock" \
        MORVEL_JOBS="$j" "$scratch/bin/morvel"
    done
    run plain "$n" "$self" --plain "$area" "$scratch/convert.lst" "$work"
    run arepack "$n" "$self" --arepack "$area" "$scratch/convert.lst" "$work"
    run batch "$n" "$self" --batch "$area" "$scratch/convert.lst" "$work"
  done
  echo "== $n uploads, $(wc -l <"$scratch/convert.lst") converted, $rounds rounds; ms per archive," \
    "largest process (MB), daemon (MB)"
  echo "                       min   median  largest   daemon"
  for key in "${jobs[@]/#/morvel}" plain arepack batch; do
    printf '  %-14s %s\n' "$key" "$(stats "$scratch/$key-$n")"
  done
done
