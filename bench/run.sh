#!/usr/bin/env bash
# Runs every benchmark of bench/ on the built programs; they report ratios, not verdicts.
# The bench/*.sh drivers come last: area_bench.sh (100 and 1,000 uploads, about five
# minutes) compares Morvel with a plain loop over the archivers and with arepack.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
for b in filelist_bench lh5_bench scan_bench; do
  [ -x "$build/$b" ] || continue
  echo "=== $b"
  "$build/$b"
done
for s in "$top"/bench/*.sh; do
  [ "$(basename "$s")" = run.sh ] && continue
  echo "=== $(basename "$s")"
  "$s"
done
