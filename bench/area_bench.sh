#!/usr/bin/env bash
# The file-area benchmark: areas of small uploads of every kind, converted into LZH
#   - by Morvel (defaults, target LZH, the EICAR test database, Files.BBS rewritten),
#   - by a plain loop over the archivers alone (unpack, clamscan, pack with our LZH writer
#     through build/dosbin/lha, copy back), one archive after another,
#   - by arepack of Debian atool, plus the same clamscan per archive,
# then how the costs that Morvel adds grow with the area: the walk and the signature
# tests, the attribute step that Morvel has the interpreter run once per archive, the
# interpreter's start, and (where strace is installed) the processes of one Morvel run.
# Wall time and maximum resident memory come from /usr/bin/time;
# what is reported are ratios and per-archive figures, never verdicts. Each conversion's
# times are divided by the archives it converted (its new LZH archives in the area), and
# two conversions are compared only when they converted as many.
#
#   bench/area_bench.sh [SIZE...]      default: 100 1000
#   MORVEL_BENCH_REPEAT=N              runs per measurement below 1000 uploads (default 3;
#                                      the best is kept), 1 from 1000 uploads up
#   MORVEL_BENCH_BUILD=DIR             the build to measure (default: build/)
#   MORVEL_BENCH_DB=PATH               the signature database (default: dosbin/eicar.ndb)
#   MORVEL_BENCH_CLAMD_CONF=FILE       a running clamd's configuration: Morvel scans through
#                                      it (MORVEL_CLAMD=its LocalSocket), the loops with
#                                      clamdscan --multiscan --fdpass instead of clamscan
#                                      (several files at a time, as Morvel's scan sends them)
#   MORVEL_BENCH_RUNS="morvel plain arepack"   which conversions to run (default all three)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BENCH_BUILD:-$top/build}
db=${MORVEL_BENCH_DB:-$top/dosbin/eicar.ndb}
clamd_conf=${MORVEL_BENCH_CLAMD_CONF:-}
runs_of=" ${MORVEL_BENCH_RUNS:-morvel plain arepack} "
morvel_env=(MORVEL_SCAN_DB="$db")
if [ -n "$clamd_conf" ]; then
  morvel_env+=(MORVEL_CLAMD="$(awk '$1 == "LocalSocket" { print $2 }' "$clamd_conf")")
fi
self=$top/bench/area_bench.sh

# shellcheck source=lib/uploads.sh
source "$top/bench/lib/uploads.sh"

# ---- the three conversions, each run as its own process under /usr/bin/time -------------

# unpack ARCHIVE WORKDIR: the engine the stand-in uses for the kind.
unpack() {
  local f=$1 work=$2
  case ${f##*.} in
    ZIP) unzip -qq -o "$f" -d "$work" ;;
    ARJ) arj x -y -i -a1 "$f" "$work/" >/dev/null ;;
    LZH) cd "$work" && lha xqf "$f" && cd - >/dev/null ;;
    ARC|PAK) cd "$work" && arc xo "$f" >/dev/null && cd - >/dev/null ;;  # plain archives
    ZOO) unar -q -f -D -nr -e IBM437 -o "$work" "$f" >/dev/null ;;
    SQZ) cd "$work" && "$build/dosbin/sqz" e "$(dos "$f")" >/dev/null && cd - >/dev/null ;;
  esac
}

# pack WORKDIR BASE: everything below WORKDIR into WORKDIR/BASE.LZH with our writer.
pack() {
  local dw
  dw=$(dos "$1")
  "$build/dosbin/lha" /n m "$dw\\$2.LZH" "$dw\\*.*" >/dev/null
}

# scan PATH: the loops' scan of a work directory or an archive, by clamscan with the
# database or by clamdscan through the daemon, the files of a directory several at a time.
scan() {
  if [ -n "$clamd_conf" ]; then
    clamdscan --multiscan --fdpass --no-summary -c "$clamd_conf" "$1" >/dev/null
  else
    clamscan --no-summary -d "$db" -r "$1" >/dev/null
  fi
}

# plain_steps AREA NAME WORK: one archive unpacked, scanned, packed and copied back.
plain_steps() {
  local area=$1 name=$2 work=$3 base=${2%.*}
  mkdir "$work"
  unpack "$area/$name" "$work"
  scan "$work"
  pack "$work" "$base"
  cp -p "$work/$base.LZH" "$area/$base.LZH"
  rm -rf "$work"
}

# plain AREA LIST WORK: the archives named in LIST, one after another.
plain_loop() {
  local area=$1 list=$2 work=$3 name
  while read -r name; do
    plain_steps "$area" "$name" "$work"
  done <"$list"
}

# arepack AREA LIST WORK: atool converts what it knows (ZIP, ARJ, ARC, PAK) in one call;
# ZOO, SQZ and LZH (atool knows no ZOO or SQZ, and repacks no LZH into LZH) take the
# plain steps; then clamscan once per archive, as the others do.
arepack_loop() {
  local area=$1 list=$2 work=$3 name base
  local known=() other=()
  while read -r name; do
    case ${name##*.} in ZIP|ARJ|ARC|PAK) known+=("$name") ;; *) other+=("$name") ;; esac
  done <"$list"
  cd "$area"
  ARJ_SW=-y arepack -F lha -e -q -o use_arj_for_unpack=1 -o path_lha="$build/atool_lha" \
    "${known[@]}" >/dev/null 2>&1
  for name in "${known[@]}"; do
    base=${name%.*}
    mv "$base.lha" "$base.LZH"
    scan "$name"
  done
  for name in "${other[@]}"; do
    plain_steps "$area" "$name" "$work"
  done
}

# bookkeeping AREA LIST WORK: the plain loop's own steps without the engines (mkdir, a
# copy of the archive's size into the area, rm): the rest of the loop is the engines' work.
bookkeeping_loop() {
  local area=$1 list=$2 work=$3 name
  while read -r name; do
    mkdir "$work"
    cp -p "$area/$name" "$area/${name%.*}.BKP"
    rm -rf "$work"
  done <"$list"
}

# batch AREA LIST WORK: every archive unpacked into a directory of its own, one scan of
# them all (the daemon's multiscan when there is one), then every archive packed and
# copied back.
batch_loop() {
  local area=$1 list=$2 work=$3 name
  mkdir "$work"
  while read -r name; do
    mkdir "$work/$name"
    unpack "$area/$name" "$work/$name"
  done <"$list"
  scan "$work"
  while read -r name; do
    pack "$work/$name" "${name%.*}"
    cp -p "$work/$name/${name%.*}.LZH" "$area/${name%.*}.LZH"
  done <"$list"
  rm -rf "$work"
}

case ${1:-} in
  --plain) plain_loop "$2" "$3" "$4"; exit ;;
  --batch) batch_loop "$2" "$3" "$4"; exit ;;
  --bookkeeping) bookkeeping_loop "$2" "$3" "$4"; exit ;;
  --arepack) arepack_loop "$2" "$3" "$4"; exit ;;
esac

# ---- the areas --------------------------------------------------------------------------

for tool in "$build/morvel" "$build/doscmd" "$build/dosbin/lha" "$build/make_lh0" "$build/atool_lha"; do
  [ -x "$tool" ] || { echo "area_bench: $tool is missing; run make build" >&2; exit 1; }
done
for tool in unzip arj lha arc unar clamscan clamdscan arepack /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "area_bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1000)
largest=0
for n in "${sizes[@]}"; do ((n > largest)) && largest=$n; done

scratch=$(mktemp -d /tmp/mvbench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
master=$scratch/master
mkdir -p "$master" "$scratch/bin"
ln -s "$build/morvel" "$scratch/bin/morvel"
printf 'P Files.BBS\r\n' >"$scratch/bin/MORVEL.MVX"   # the board's file list rewritten
mkdir -p "$scratch/plainbin"                           # defaults, no file list
ln -s "$build/morvel" "$scratch/plainbin/morvel"

echo "making $largest uploads..."
for ((i = 1; i <= largest; i++)); do make_upload "$i"; done

# area N DIR: the first N uploads and a Files.BBS naming every one of them.
area() {
  local n=$1 dir=$2 name i=0
  rm -rf "$dir" && mkdir -p "$dir"
  head -n "$n" "$scratch/names.all" | while read -r name; do
    cp -p "$master/$name" "$dir/"
    printf '%-12s %s\r\n' "$name" "An upload of the board, with a description" >>"$dir/Files.BBS"
  done
}
convert_list() { head -n "$1" "$scratch/names.all" | grep -Fxf "$scratch/convert.all"; }

# timed LABEL COMMAND...: wall seconds, CPU seconds (user and system of the whole process
# tree, which a loaded machine moves less than the wall time) and max RSS (KB) of one run,
# by /usr/bin/time, into $secs, $cpu and $rss.
timed() {
  local label=$1
  shift
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%M %U %S' -o "$scratch/time.out" "$@" >"$scratch/$label.out" 2>&1 ||
    { echo "area_bench: $label failed:" >&2; tail -5 "$scratch/$label.out" >&2; exit 1; }
  end=$(date +%s.%N)
  secs=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
  local user sys
  read -r rss user sys <"$scratch/time.out"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
}

# keep_best NAME [MADE]: $secs, $rss, $cpu (and MADE, the archives that run converted)
# become NAME_secs, NAME_rss, NAME_cpu and NAME_made when faster than before.
keep_best() {
  local have="${1}_secs"
  if [ -z "${!have}" ] || awk -v a="$secs" -v b="${!have}" 'BEGIN { exit !(a < b) }'; then
    printf -v "${1}_secs" '%s' "$secs"
    printf -v "${1}_rss" '%s' "$rss"
    printf -v "${1}_cpu" '%s' "$cpu"
    printf -v "${1}_made" '%s' "${2:-}"
  fi
}
# best RUNS LABEL SETUP COMMAND...: the best wall time of RUNS runs, each on a fresh area
# made by SETUP; its max RSS. Into $best_secs and $best_rss.
best() {
  local runs=$1 label=$2 setup=$3
  shift 3
  best_secs=; best_rss=
  for ((r = 0; r < runs; r++)); do
    $setup
    timed "$label" "$@"
    keep_best best
  done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
per() { awk -v a="$1" -v n="$2" 'BEGIN { printf "%.1f", (n > 0 ? 1000 * a / n : 0) }'; }
# compare NAME_A LABEL_A NAME_B LABEL_B: "A/B" of the wall and CPU time per converted
# archive of the two kept runs; no ratio when they did not convert as many archives.
compare() {
  local ma="${1}_made" mb="${3}_made" sa="${1}_secs" sb="${3}_secs" ca="${1}_cpu" cb="${3}_cpu"
  if [ "${!ma}" != "${!mb}" ]; then
    echo "$2/$4: no ratio, $2 converted ${!ma} archives, $4 ${!mb}"
  elif [ "${!ma}" -eq 0 ]; then
    echo "$2/$4: no ratio, neither converted an archive"
  else
    echo "$2/$4 $(ratio "$(per "${!sa}" "${!ma}")" "$(per "${!sb}" "${!mb}")")" \
      "(CPU $(ratio "$(per "${!ca}" "${!ma}")" "$(per "${!cb}" "${!mb}")"))"
  fi
}
# made DIR: how many archives of the conversion list have their LZH beside them now (an
# LZH of stored members is replaced by its conversion).
made() {
  local c=0 name lzh
  while read -r name; do
    lzh=$1/${name%.*}.LZH
    [ -f "$lzh" ] || continue
    [ "${name##*.}" = LZH ] && cmp -s "$lzh" "$master/$name" && continue
    c=$((c + 1))
  done <"$scratch/convert.lst"
  echo "$c"
}

echo
echo "machine: $(nproc) CPUs, $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo)," \
  "$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo

# round LABEL KEY WHO COMMAND...: one run of a conversion on a fresh area, kept as KEY
# when it is the fastest yet; a warning when it did not make every LZH archive.
round() {
  local label=$1 key=$2 who=$3
  shift 3
  setup
  timed "$label" "$@"
  made=$(made "$run_dir")
  keep_best "$key" "$made"
  [ "$made" -eq "$converted" ] ||
    { echo "warning: $who made $made LZH archives of $converted:" >&2; tail -3 "$scratch/$label.out" >&2; }
}

declare -A morvel_secs morvel_rss morvel_made
run_dir=$scratch/area            # short enough for DOS: /tmp/mvbench.XXXXXX/area
work=$scratch/work
for n in "${sizes[@]}"; do
  runs=${MORVEL_BENCH_REPEAT:-3}
  ((n >= 1000)) && runs=1
  convert_list "$n" >"$scratch/convert.lst"
  converted=$(wc -l <"$scratch/convert.lst")
  setup() { area "$n" "$run_dir"; }

  # The three conversions take turns, so that each round meets the machine in one state.
  m_secs= p_secs= a_secs= b_secs=
  for ((r = 0; r < runs; r++)); do
    [[ $runs_of != *" morvel "* ]] || round morvel m Morvel env -C "$run_dir" "${morvel_env[@]}" "$scratch/bin/morvel"
    if ((r == 0)); then
      # The attribute step in the area Morvel converted: the interpreter's walk below C:,
      # timed over 20 calls; it runs once per converted archive, so its share follows.
      mkdir -p "$run_dir/TEMPMVX"
      cd "$run_dir"
      start=$(date +%s.%N)
      for ((k = 0; k < 20; k++)); do "$build/doscmd" /C attrib -R -H C: /S '> nul'; done
      cd "$top"
      attrib_ms=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", (e - s) * 1000 / 20 }')
      attrib_entries=$(ls "$run_dir" | wc -l)
      rm -rf "$run_dir/TEMPMVX"
      # The processes of one Morvel run and the programs they started (execve), per
      # archive converted, where strace is installed: a count, not a time.
      starts=
      if command -v strace >/dev/null && [[ $runs_of == *" morvel "* ]]; then
        setup
        strace -f -qq -e trace=execve -o "$scratch/starts.trace" \
          env -C "$run_dir" "${morvel_env[@]}" "$scratch/bin/morvel" >/dev/null 2>&1 || true
        started=$(made "$run_dir")
        processes=$(awk '{ print $1 }' "$scratch/starts.trace" | sort -u | wc -l)
        programs=$(grep -c '= 0$' "$scratch/starts.trace")
        starts=$(awk -v p="$processes" -v e="$programs" -v n="$started" \
          'BEGIN { if (n > 0) printf "%.2f processes (%.2f programs started) an archive converted", p / n, e / n }')
      fi
    fi
    if [[ $runs_of == *" plain "* ]]; then
      round plain p "the plain loop" "$self" --plain "$run_dir" "$scratch/convert.lst" "$work"
      setup
      timed bookkeeping "$self" --bookkeeping "$run_dir" "$scratch/convert.lst" "$work"
      keep_best b "$converted"
    fi
    [[ $runs_of != *" arepack "* ]] || round arepack a arepack "$self" --arepack "$run_dir" "$scratch/convert.lst" "$work"
  done
  morvel_secs[$n]=$m_secs morvel_rss[$n]=$m_rss morvel_made[$n]=$m_made

  echo "== $n uploads, $converted to convert (best of $runs); per archive converted:"
  line() {
    printf '  %-12s %8.2f s  %5d converted  %6.1f ms/archive  CPU %6.1f ms/archive  max RSS %6d KB\n' \
      "$1" "$2" "$5" "$(per "$2" "$5")" "$(per "$3" "$5")" "$4"
  }
  [ -z "$m_secs" ] || line Morvel "$m_secs" "$m_cpu" "$m_rss" "$m_made"
  [ -z "$p_secs" ] || line "plain loop" "$p_secs" "$p_cpu" "$p_rss" "$p_made"
  [ -z "$b_secs" ] || line "loop's own" "$b_secs" "$b_cpu" "$b_rss" "$b_made"
  [ -z "$a_secs" ] || line arepack "$a_secs" "$a_cpu" "$a_rss" "$a_made"
  [ -z "$m_secs" ] || [ -z "$p_secs" ] || echo "  $(compare m Morvel p "plain loop")"
  [ -z "$m_secs" ] || [ -z "$a_secs" ] || echo "  $(compare m Morvel a arepack)"
  # The engines' share: the plain loop without its own steps; the rest of Morvel's run is
  # Morvel's own (the interpreter, the stand-ins, the walk, the batch files, the list).
  # In CPU time too, which leaves out a daemon's work (not in either process tree). Only
  # where both scan alike: MORVEL_CLAMD=off, or one daemon by MORVEL_BENCH_CLAMD_CONF (by
  # default Morvel starts a daemon of its own while the loops start clamscan).
  if [ -n "$m_secs" ] && [ -n "$p_secs" ]; then
    share() {
      local e
      e=$(awk -v p="$(per "$2" "$p_made")" -v b="$(per "$3" "$b_made")" 'BEGIN { printf "%.1f", p - b }')
      echo "$e $(awk -v m="$(per "$1" "$m_made")" -v e="$e" 'BEGIN { printf "%.1f", m - e }')"
    }
    read -r engines own <<<"$(share "$m_secs" "$p_secs" "$b_secs")"
    read -r engines_cpu own_cpu <<<"$(share "$m_cpu" "$p_cpu" "$b_cpu")"
    echo "  engines (and daemon) $engines ms/archive (CPU $engines_cpu)," \
      "Morvel's own $own ms/archive (CPU $own_cpu)"
  fi
  [ -z "$starts" ] || echo "  strace -f of one Morvel run: $starts"
  echo "  attrib -R -H C: /S over $attrib_entries entries: $attrib_ms ms a call," \
    "$(awk -v a="$attrib_ms" -v c="${m_made:-0}" -v m="${m_secs:-0}" 'BEGIN { printf "%.1f", (m > 0 ? a * c / 10 / m : 0) }')% of Morvel's run"

  # The walk and the signature tests alone: an area of N files that are no archives, and
  # one of N archives already in the target kind (-lh5- LZH).
  setup_text() {
    rm -rf "$run_dir" && mkdir -p "$run_dir"
    for ((i = 1; i <= n; i++)); do printf 'plain text %d\r\n' "$i" >"$run_dir/$(printf 'T%05d.TXT' "$i")"; done
  }
  best "$runs" walk_text setup_text env -C "$run_dir" "${morvel_env[@]}" "$scratch/plainbin/morvel"
  w_text=$best_secs
  lh5=$(grep -m1 '\.LZH$' <(grep -vxFf "$scratch/convert.all" "$scratch/names.all"))
  setup_lzh() {
    rm -rf "$run_dir" && mkdir -p "$run_dir"
    for ((i = 1; i <= n; i++)); do cp "$master/$lh5" "$run_dir/$(printf 'L%05d.LZH' "$i")"; done
  }
  best "$runs" walk_lzh setup_lzh env -C "$run_dir" "${morvel_env[@]}" "$scratch/plainbin/morvel"
  w_lzh=$best_secs
  echo "  walk of $n non-archives: ${w_text} s ($(per "$w_text" "$n") ms a file);" \
    "of $n archives in the target kind: ${w_lzh} s ($(per "$w_lzh" "$n") ms a file)"
  echo
done

# Growth: per archive converted, 1,000 uploads against 100 (1.00 is linear).
if [ -n "${morvel_secs[100]:-}" ] && [ -n "${morvel_secs[1000]:-}" ]; then
  echo "Morvel 1000 vs 100 uploads: time per archive converted" \
    "$(ratio "$(per "${morvel_secs[1000]}" "${morvel_made[1000]}")" "$(per "${morvel_secs[100]}" "${morvel_made[100]}")")x," \
    "max RSS $(ratio "${morvel_rss[1000]}" "${morvel_rss[100]}")x"
fi

# The interpreter's own start and a built-in, the fixed cost of each command tail.
cd "$scratch"
start=$(date +%s.%N)
for ((k = 0; k < 200; k++)); do "$build/doscmd" /C rem; done
echo "doscmd /C rem: $(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", (e - s) * 1000 / 200 }') ms a start"
