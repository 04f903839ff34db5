#!/usr/bin/env bash
# ZOO and PAK unpacking, per archive: unar as the stand-ins ran it before (the program
# alone, started the way the engine started it) against the stand-in now (build/dosbin,
# which unpacks these with our own readers; its own start and the confined move
# included). Uploads: a ZOO and a PAK like those of the area benchmark (3 KB of text,
# 2 KB of random bytes), made by our writers, and the real archives of -DMORVEL_SAMPLES
# when MORVEL_SAMPLES=<dir> is set.
#   bench/unpack_bench.sh          MORVEL_BENCH_ROUNDS=N (default 30) runs per archive
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BENCH_BUILD:-$top/build}
rounds=${MORVEL_BENCH_ROUNDS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir src && head -c 3000 "$top/README.md" > src/README.TXT && head -c 2000 /dev/urandom > src/DATA.BIN
(cd src && "$build/dosbin/zoo" a ../UPLOAD.ZOO '*.*' >/dev/null && "$build/dosbin/pak" a ../UPLOAD.PAK '*.*' >/dev/null)
archives=(UPLOAD.ZOO UPLOAD.PAK)
if [ -n "${MORVEL_SAMPLES:-}" ]; then
  cp "$MORVEL_SAMPLES/mkrueger/unarc-rs/crates/unarc-rs/tests/zoo/default.zoo" DEFAULT.ZOO
  cp "$MORVEL_SAMPLES/mkrueger/unarc-rs/crates/unarc-rs/tests/zoo/high_per.zoo" HIGHPER.ZOO
  cp "$MORVEL_SAMPLES/arc/license_crushed.pak" CRUSHED.PAK
  cp "$MORVEL_SAMPLES/arc/license_distilled.pak" DISTILL.PAK
  archives+=(DEFAULT.ZOO HIGHPER.ZOO CRUSHED.PAK DISTILL.PAK)
fi

# ms ARCHIVE HOW: mean milliseconds per unpack into a fresh directory, less the loop's own
# cost (making the directory and starting /bin/true, measured first).
floor=0
ms() {
  local a=$1 how=$2 start end ok=yes
  start=$(date +%s%N)
  for _ in $(seq "$rounds"); do
    rm -rf out && mkdir out
    if [ "$how" = none ]; then
      /bin/true
    elif [ "$how" = unar ]; then
      (cd out && unar -q -f -D -nr -e IBM437 -o . "../$a" >/dev/null 2>&1) || ok=no
    else
      tool=zoo verb=x
      [ "${a##*.}" = PAK ] && tool=pak verb=e
      "$build/dosbin/$tool" $verb "$a" 'out\' >/dev/null 2>&1 || ok=no
    fi
  done
  end=$(date +%s%N)
  local us=$(( (end - start) / rounds / 1000 - floor ))
  printf '%d.%d' $((us / 1000)) $((us % 1000 / 100))
  [ $ok = yes ] || printf ' (failed)'
}
floor=$(( $(ms UPLOAD.ZOO none | tr -d .) * 100 ))
echo "loop floor (mkdir, /bin/true): $((floor / 1000)).$((floor % 1000 / 100)) ms, taken off below"

printf '%-12s %14s %16s\n' archive "unar, ms" "stand-in now, ms"
for a in "${archives[@]}"; do
  printf '%-12s %14s %16s\n' "$a" "$(ms "$a" unar)" "$(ms "$a" ours)"
done
