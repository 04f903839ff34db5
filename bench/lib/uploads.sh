# The benchmarks' uploads, sourced by area_bench.sh and jobs_bench.sh. Needs $build (the
# build measured), $scratch (a scratch directory) and $master (where the uploads go); each
# upload made is added to $scratch/names.all, and to $scratch/convert.all unless it is
# already in the target kind.

dos() { local p=${1//\//\\}; echo "C:${p^^}"; }

# Upload I of the mix: every 20 uploads 5 ZIP, 6 ARJ, 2 ZOO, 2 ARC, 2 PAK, 2 SQZ, one LZH of
# stored members (-lh0-, converted) and one of -lh5- (already the target, left alone).
kinds=(ZIP ARJ ZOO ARC ZIP PAK SQZ ARJ ZIP LH0 ARJ ZOO ARC ZIP PAK SQZ ARJ ZIP LH5 ARJ)
make_upload() {
  local i=$1 src=$scratch/src kind ext name
  kind=${kinds[$(((i - 1) % ${#kinds[@]}))]}
  ext=$kind
  case $kind in LH0 | LH5) ext=LZH ;; esac
  name=$(printf 'U%05d.%s' "$i" "$ext")
  rm -rf "$src" && mkdir -p "$src"
  printf 'Upload %d: the quick brown fox jumps over the lazy sysop\r\n' $(seq 1 $((10 + i % 30))) >"$src/README.TXT"
  head -c $((800 + (i * 37) % 2000)) /dev/urandom >"$src/PROGRAM.EXE"
  case $kind in
    ARC | PAK) ;;  # these hold plain files
    *) if ((i % 3)); then
         mkdir "$src/DOCS"
         printf 'Notes of upload %d\r\n' $(seq 1 20) >"$src/DOCS/NOTES.DOC"
       fi ;;
  esac
  local a=$master/$name
  case $kind in
    ZIP) (cd "$src" && zip -q -r "$a" .) ;;
    ARJ) (cd "$src" && arj a -r -y "$a" '*' >/dev/null) ;;
    ZOO) "$build/dosbin/zoo" aMPP:qqqh "$(dos "$a")" "$(dos "$src")\\*.*" >/dev/null ;;
    ARC) "$build/dosbin/pkpak" -m "$(dos "$a")" "$(dos "$src")\\*.*" >/dev/null ;;
    PAK) "$build/dosbin/pak" M /WA /P "$(dos "$a")" "$(dos "$src")\\*.*" >/dev/null ;;
    LH5) "$build/dosbin/lha" /n m "$(dos "$a")" "$(dos "$src")\\*.*" >/dev/null ;;
    LH0) (cd "$src" && "$build/make_lh0" "$a" $(find . -type f -printf '%P\n' | sort)) ;;
    SQZ) (cd "$scratch" && "$build/dosbin/sqz" U "$name" "$(dos "$src")\\*.*" >/dev/null && mv "$name" "$a") ;;
  esac
  [ "$kind" = LH5 ] || echo "$name" >>"$scratch/convert.all"
  echo "$name" >>"$scratch/names.all"
}
