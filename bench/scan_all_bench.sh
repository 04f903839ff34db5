#!/usr/bin/env bash
# What scanning the uploads already in the target kind costs: an area of N LZH uploads
# (method 5, target LZH: nothing to repack) walked by Morvel as it does by default (each
# unpacked and scanned) and with MORVEL_SCAN_ALL=0 (left alone, as before). The test
# database, the run's own daemon; the best wall time of three runs each, per upload.
#
#   bench/scan_all_bench.sh [N]        default 100
#   MORVEL_BENCH_BUILD=DIR             the build to measure (default: build/)
#   MORVEL_BENCH_DB=PATH               the signature database (default: dosbin/eicar.ndb)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BENCH_BUILD:-$top/build}
db=${MORVEL_BENCH_DB:-$top/dosbin/eicar.ndb}
n=${1:-100}
scratch=$(mktemp -d /tmp/mvscan.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
dos() { local p=${1//\//\\}; echo "C:${p^^}"; }
mkdir -p "$scratch/master" "$scratch/src"
head -c 20000 /dev/urandom >"$scratch/DATA.BIN"
seq 1 3000 >"$scratch/README.TXT"
for ((i = 0; i < n; i++)); do  # made by our own LZH writer (the packer moves what it packs)
  cp "$scratch/DATA.BIN" "$scratch/README.TXT" "$scratch/src/"
  "$build/dosbin/lha" /n m "$(dos "$scratch/src")\\UP$i.LZH" "$(dos "$scratch/src")\\*.*" >/dev/null
  mv "$scratch/src/UP$i.LZH" "$scratch/master/"
done
best() {
  local best=
  for r in 1 2 3; do
    rm -rf "$scratch/area" && cp -r "$scratch/master" "$scratch/area"
    local start end
    start=$(date +%s.%N)
    (cd "$scratch/area" && env "$@" MORVEL_SCAN_DB="$db" TMPDIR="$scratch" "$build/morvel" >/dev/null) || true
    end=$(date +%s.%N)
    best=$(awk -v a="$end" -v b="$start" -v c="$best" 'BEGIN { d = a - b; print (c == "" || d < c) ? d : c }')
  done
  echo "$best"
}
all=$(best MORVEL_SCAN_ALL=1)
none=$(best MORVEL_SCAN_ALL=0)
awk -v a="$all" -v b="$none" -v n="$n" 'BEGIN {
  printf "%d LZH uploads, target LZH: scanned %.2f s (%.1f ms an upload), left alone %.2f s; the scan costs %.1f ms an upload\n",
         n, a, 1000 * a / n, b, 1000 * (a - b) / n }'
