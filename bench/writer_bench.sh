#!/usr/bin/env bash
# Our LZH and ARC writers beside zip -6 and arc 5.21, on three corpora built from this
# machine's files: text, programs, compressed data.
#
#   bench/writer_bench.sh [ROUNDS]     (default 3)
#   MORVEL_BENCH_BUILD=<dir>             the build to measure (default build/)
#   MORVEL_BENCH_BEFORE=<dir>            a second build, measured in the same turns (lzh0, ourarc0)
#   MORVEL_BENCH_CORPUS=<dir>            keeps the corpora there
#   MORVEL_BENCH_TOOLS="zip6 lzh"        only these tools (zip6 lzh arc ourarc; lzh0 ourarc0 follow)
#
# Each writer runs as its own process over the same flat directory of files with DOS
# names; CPU time (user + system) and the largest resident size come from /usr/bin/time.
# The rounds take turns (every tool once on every corpus, then again), the least CPU time
# of each is kept. Every archive of ours is read whole by an independent reader (lha t,
# arc t) after the last round.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BENCH_BUILD:-$top/build}
before=${MORVEL_BENCH_BEFORE:-}
rounds=${1:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/writer-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

dos() { local p=${1//\//\\}; echo "C:${p^^}"; }

# fill DIR LIMIT EXT FILE...: copies the files in the order given into DIR as F0001.EXT...
# until LIMIT bytes; a file over 8 MiB is left out.
fill() {
  local dir=$1 limit=$2 ext=$3 total=0 n=0 f size
  shift 3
  mkdir -p "$dir"
  for f in "$@"; do
    [ -f "$f" ] && [ -r "$f" ] || continue
    size=$(stat -c %s "$f")
    ((size > 0 && size <= 8 * 1024 * 1024)) || continue
    n=$((n + 1))
    cp "$f" "$dir/$(printf 'F%04d.%s' "$n" "$ext")"
    total=$((total + size))
    ((total < limit)) || break
  done
}

limit=$((16 * 1024 * 1024))
mapfile -t texts < <(find /usr/share/doc /usr/share/common-licenses /usr/include -type f \
  \( -name '*.txt' -o -name '*.h' -o -name 'copyright' -o -name 'README*' -o -name '*.html' \) 2>/dev/null | sort)
mapfile -t programs < <(find /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -size +20k 2>/dev/null | sort)
mapfile -t packed < <(find /usr/share -type f \( -name '*.gz' -o -name '*.jpg' -o -name '*.png' -o -name '*.xz' \) \
  -size +8k 2>/dev/null | sort)
corpus=${MORVEL_BENCH_CORPUS:-$work}
[ -d "$corpus/text" ] || fill "$corpus/text" $limit TXT "${texts[@]}"
[ -d "$corpus/prog" ] || fill "$corpus/prog" $limit EXE "${programs[@]}"
[ -d "$corpus/comp" ] || fill "$corpus/comp" $limit DAT "${packed[@]}"
for c in text prog comp; do
  printf '%s: %d files, %d bytes, the largest %d\n' "$c" "$(ls "$corpus/$c" | wc -l)" \
    "$(cat "$corpus/$c"/* | wc -c)" "$(stat -c %s "$corpus/$c"/* | sort -n | tail -1)"
done

# run TOOL CORPUS: one archive of the corpus; prints "cpu_seconds max_kb archive_bytes".
run() {
  local tool=$1 c=$2 src=$corpus/$2 out=$work/out-$1-$2 t=$work/time
  rm -rf "$out" && mkdir -p "$out"
  case $tool in
    zip6) (cd "$src" && /usr/bin/time -o "$t" -f '%U %S %M' zip -q -6 "$out/A.ZIP" ./*) ;;
    arc) (cd "$src" && /usr/bin/time -o "$t" -f '%U %S %M' arc anw "$out/A.ARC" ./* >/dev/null) ;;
    lzh | lzh0)
      local b=$build && [ "$tool" = lzh ] || b=$before
      /usr/bin/time -o "$t" -f '%U %S %M' "$b/dosbin/lha" a "$(dos "$out/A.LZH")" "$(dos "$src")\\*.*" >/dev/null ;;
    ourarc | ourarc0)
      local b=$build && [ "$tool" = ourarc ] || b=$before
      /usr/bin/time -o "$t" -f '%U %S %M' "$b/dosbin/pkpak" -a "$(dos "$out/A.ARC")" "$(dos "$src")\\*.*" >/dev/null ;;
  esac
  awk -v size="$(stat -c %s "$out"/A.*)" '{ printf "%.3f %d %d\n", $1 + $2, $3, size }' "$t"
}

read -r -a tools <<<"${MORVEL_BENCH_TOOLS:-zip6 lzh arc ourarc}"
if [ -n "$before" ]; then
  for tool in "${tools[@]}"; do
    case $tool in lzh | ourarc) tools+=("${tool}0") ;; esac
  done
fi
has() { [[ " ${tools[*]} " == *" $1 "* ]]; }
declare -A best rss size
for ((r = 1; r <= rounds; r++)); do
  for tool in "${tools[@]}"; do
    for c in text prog comp; do
      read -r cpu kb bytes < <(run "$tool" "$c")
      k=$tool/$c
      if [ -z "${best[$k]:-}" ] || awk -v a="$cpu" -v b="${best[$k]}" 'BEGIN { exit !(a < b) }'; then best[$k]=$cpu; fi
      rss[$k]=$kb
      size[$k]=$bytes
    done
  done
  echo "round $r done, load $(cut -d' ' -f1-3 /proc/loadavg)"
done

for c in text prog comp; do
  ! has lzh || (cd "$work/out-lzh-$c" && lha t A.LZH >/dev/null) || echo "lha t: the $c archive does not read whole"
  ! has ourarc || arc t "$work/out-ourarc-$c/A.ARC" | grep -q '^No errors detected' ||
    echo "arc t: the $c archive does not read whole"
done
echo "read back by an independent reader (lha t, arc t)"

printf '\n| corpus | tool | MB/s of CPU | CPU s | size / input | max RSS MB |\n|---|---|---|---|---|---|\n'
for c in text prog comp; do
  in=$(cat "$corpus/$c"/* | wc -c)
  for tool in "${tools[@]}"; do
    k=$tool/$c
    awk -v n="$in" -v cpu="${best[$k]}" -v s="${size[$k]}" -v kb="${rss[$k]}" -v c="$c" -v t="$tool" \
      'BEGIN { printf "| %s | %s | %.1f | %.2f | %.4f | %.1f |\n", c, t, n / 1048576 / cpu, cpu, s / n, kb / 1024 }'
  done
done
