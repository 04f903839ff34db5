#!/usr/bin/env bash
# The largest resident size of our packers (the dosbin stand-ins writing LZH, ARC, PAK,
# ZOO and SQZ, read-back included) packing one member of 1, 16 and 128 MB, text-like and
# random, from /usr/bin/time; and of `zoo x` and `sqz x` unpacking that ZOO and SQZ with our
# own decoders.
#
#   bench/pack_memory.sh [SIZES_MB...]     (default 1 16 128)
#   MORVEL_BENCH_BUILD=<dir>                 the build to measure (default build/)
#   MORVEL_BENCH_BEFORE=<dir>                a second build, measured beside it
#
# Prints one line per format, kind and size: "format kind MB max_kb [before_kb]"; the
# unpacks' lines are "ZOO-x" and "SQZ-x".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVEL_BENCH_BUILD:-$top/build}
before=${MORVEL_BENCH_BEFORE:-}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 16 128)
work=$(mktemp -d "${TMPDIR:-/tmp}/pack-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

dos() { local p=${1//\//\\}; echo "C:${p^^}"; }

# Text-like bytes: this machine's documentation and headers, repeated to the size (at a
# distance far beyond any window, so it packs as text does).
mapfile -t texts < <(find /usr/share/doc /usr/share/common-licenses /usr/include -type f \
  \( -name '*.txt' -o -name '*.h' -o -name 'copyright' -o -name 'README*' \) 2>/dev/null | sort)
cat "${texts[@]}" 2>/dev/null | head -c $((16 * 1024 * 1024)) >"$work/seed" || true  # head ends the cat early

# pack BUILD FORMAT SRC OUT: prints the largest resident size in KB.
pack() {
  local b=$1 format=$2 src=$3 out=$4 t=$work/time
  local -a cmd
  case $format in
    LZH) cmd=("$b/dosbin/lha" a) ;;
    ARC) cmd=("$b/dosbin/pkpak" -a) ;;
    PAK) cmd=("$b/dosbin/pak" a) ;;
    ZOO) cmd=("$b/dosbin/zoo" a) ;;
    SQZ) cmd=("$b/dosbin/sqz" a) ;;
  esac
  rm -f "$out"
  /usr/bin/time -o "$t" -f '%M' "${cmd[@]}" "$(dos "$out")" "$(dos "$src")\\*.*" >/dev/null
  [ -s "$out" ] || { echo "no archive from $format" >&2; exit 1; }
  cat "$t"
}

# unpack BUILD TOOL ARCHIVE: `TOOL x` into a fresh directory; prints the largest resident size in KB.
unpack() {
  local b=$1 tool=$2 archive=$3 t=$work/time dest=$work/dest
  rm -rf "$dest" && mkdir "$dest"
  /usr/bin/time -o "$t" -f '%M' "$b/dosbin/$tool" x "$(dos "$archive")" "$(dos "$dest")\\" >/dev/null
  [ -s "$dest/MEMBER.DAT" ] || { echo "nothing unpacked from $archive" >&2; exit 1; }
  rm -rf "$dest"
  cat "$t"
}

for mb in "${sizes[@]}"; do
  for kind in text random; do
    src=$work/src-$kind-$mb
    mkdir -p "$src"
    if [ $kind = text ]; then
      while [ "$(stat -c %s "$src/MEMBER.DAT" 2>/dev/null || echo 0)" -lt $((mb * 1024 * 1024)) ]; do
        cat "$work/seed" >>"$src/MEMBER.DAT"
      done
      truncate -s $((mb * 1024 * 1024)) "$src/MEMBER.DAT"
    else
      head -c $((mb * 1024 * 1024)) /dev/urandom >"$src/MEMBER.DAT"
    fi
    for format in LZH ARC PAK ZOO SQZ; do
      out=$work/A.$format
      line="$format $kind $mb $(pack "$build" $format "$src" "$out")"
      [ -z "$before" ] || line+=" $(pack "$before" $format "$src" "$out")"
      echo "$line"
      [ $format = ZOO ] || [ $format = SQZ ] || continue
      line="$format-x $kind $mb $(unpack "$build" "${format,,}" "$out")"
      [ -z "$before" ] || line+=" $(unpack "$before" "${format,,}" "$out")"
      echo "$line"
    done
    rm -rf "$src"
  done
done
