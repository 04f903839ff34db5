#!/usr/bin/env bash
# Makes a sample file area of mixed real archives in DIR (default: sample/area), with
# the board's file list Files.BBS naming them, and a program folder sample/bin holding
# a link to morvel and its MORVEL.MVX.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
area=${1:-$top/sample/area}
bin=$(dirname "$area")/bin
rm -rf "$area" "$bin"
mkdir -p "$area" "$bin"

dos() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); p=${p//\//\\}; echo "C:${p^^}"; }

# An upload's contents: text, bytes that do not compress, a subdirectory.
make_upload() {
  local dir=$1 seed=$2
  mkdir -p "$dir/DOCS"
  for i in $(seq 1 40); do echo "Upload $seed, line $i: the quick brown fox jumps over the lazy sysop"; done >"$dir/README.TXT"
  head -c $((3000 + seed * 500)) /dev/urandom >"$dir/PROGRAM.EXE"
  cp /usr/share/common-licenses/GPL-3 "$dir/DOCS/LICENSE.DOC"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
n=0
for kind in ZIP ARJ ZOO ARC PAK SQZ LZH ZIP ARJ; do
  n=$((n + 1))
  name=$(printf 'UPLD%02d.%s' "$n" "$kind")
  src=$scratch/u$n
  make_upload "$src" "$n"
  case $kind in
    ARC|PAK) rm -rf "$src/DOCS" ;;   # these formats hold plain files
  esac
  case $kind in
    ZIP) (cd "$src" && zip -q -r "$area/$name" .) ;;
    ARJ) (cd "$src" && arj a -r -y "$area/$name" '*' >/dev/null) ;;
    ZOO) "$build/dosbin/zoo" aMPP:qqqh "$(dos "$area/$name")" "$(dos "$src")\\*.*" >/dev/null ;;
    ARC) "$build/dosbin/pkpak" -m "$(dos "$area/$name")" "$(dos "$src")\\*.*" >/dev/null ;;
    PAK) "$build/dosbin/pak" M /WA /P "$(dos "$area/$name")" "$(dos "$src")\\*.*" >/dev/null ;;
    LZH) "$build/dosbin/lha" /n m "$(dos "$area/$name")" "$(dos "$src")\\*.*" >/dev/null ;;
    SQZ) (cd "$scratch" && "$build/dosbin/sqz" U "$name" "$(dos "$src")\\*.*" >/dev/null && mv "$name" "$area/$name") ;;
  esac
  printf '%-12s %s\r\n' "$name" "Sample upload number $n, packed as $kind" >>"$area/Files.BBS"
done
echo "NOTES.TXT not an archive, left alone" >"$area/NOTES.TXT"
printf '%-12s %s\r\n' "NOTES.TXT" "The sysop's notes" >>"$area/Files.BBS"

ln -s "$build/morvel" "$bin/morvel"
# The defaults, and the board's file list rewritten at the end of the run.
printf 'P Files.BBS\r\n' >"$bin/MORVEL.MVX"
echo "sample area: $area"
