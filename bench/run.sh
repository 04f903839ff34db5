#!/usr/bin/env bash
# Runs every benchmark of bench/ on the built programs; they report ratios, not verdicts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
for b in filelist_bench lh5_bench; do
  [ -x "$build/$b" ] || continue
  echo "=== $b"
  "$build/$b"
done
for s in "$top"/bench/*.sh; do
  [ "$(basename "$s")" = run.sh ] && continue
  echo "=== $(basename "$s")"
  "$s"
done
