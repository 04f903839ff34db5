#!/usr/bin/env bash
# Runs every benchmark of bench/ on the built programs; they report ratios, not verdicts.
# The bench/*.sh drivers come last: area_bench.sh (100 and 1,000 uploads, about five
# minutes) compares Morvel with a plain loop over the archivers and with arepack;
# writer_bench.sh (about three minutes) our LZH and ARC writers with zip -6 and arc 5.21.
# clam_bench.sh (a database of the published one's size, about 70 minutes and 660 MB of
# signatures) and jobs_bench.sh (with its database) are run on their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
for b in filelist_bench lh5_bench scan_bench read_back_bench; do
  [ -x "$build/$b" ] || continue
  echo "=== $b"
  "$build/$b"
done
for s in "$top"/bench/*.sh; do
  case $(basename "$s") in run.sh | clam_bench.sh | jobs_bench.sh) continue ;; esac
  echo "=== $(basename "$s")"
  "$s"
done
