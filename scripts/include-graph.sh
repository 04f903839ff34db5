#!/bin/bash
# Prints which folders of the program include which: one line per pair of folders with
# the number of #include lines, then the folders that include each other and the
# files whose units (name.h with name.cc) include each other.
# The platform counts as its three floors (platform/host, platform/console, platform/dos);
# any include of a floor into one that is not below it is listed next; last, any file of
# the program that reaches the host through <filesystem> past platform/host.
# Usage: scripts/include-graph.sh [--check] [folder...]   (default: the program's folders
# and the floors beside and below them: the stand-ins, the interpreter, the daemon's
# protocol, the codecs, the platform's floors and the test kit). With --check it fails
# when any of the last four lists is not empty.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
if [ $# -eq 0 ]; then
  set -- ground report identify drivers scanning filelist run dosbin doscmd clamd codecs \
    platform/host platform/console platform/dos testkit
fi
folders=()
for f in "$@"; do [ -d "$f" ] && folders+=("$f"); done

# "from-unit to-unit" for every include of one folder's file into another's; `code` leaves
# out the tests and fuzz targets, which stand above everything they include (the test kit
# among it), so that only the libraries' own includes count as including each other.
# A folder is a path's first part, the platform's its first two (its floor).
folder='function folder(p,  x) { split(p, x, "/"); return x[1] == "platform" ? x[1] "/" x[2] : x[1] }'
edges=$(grep -H '^#include "[a-z_0-9]*/' $(find "${folders[@]}" -name '*.cc' -o -name '*.h' | sort) |
  sed -E 's#^([^:]*)\.(cc|h):\#include "([^"]*)\.h".*#\1 \3#' |
  awk "$folder"' { if (folder($1) != folder($2)) print }')
code=$(echo "$edges" | grep -Ev '_(test|fuzz) ' || true)
edges=$(echo "$edges" | sed -E 's#_(test|fuzz) ([^ ]*)$# \2#')

echo "Includes between folders (from -> to: include lines):"
echo "$edges" | awk "$folder"' { print folder($1) " -> " folder($2) }' |
  sort | uniq -c | awk '{ printf "  %-16s -> %-16s %3d\n", $2, $4, $1 }'

mutual=$(echo "$code" | awk "$folder"' { print folder($1), folder($2) }' | sort -u |
  awk '{ seen[$1 " " $2] = 1 } END { for (p in seen) { split(p, x, " ");
         if (x[1] < x[2] && seen[x[2] " " x[1]]) print "  " x[1] " <-> " x[2] } }' | sort)
echo "Folders that include each other (tests aside):"
[ -z "$mutual" ] || echo "$mutual"

mutualFiles=$(echo "$code" | sort -u |
  awk '{ seen[$1 " " $2] = 1 } END { for (p in seen) { split(p, x, " ");
         if (x[1] < x[2] && seen[x[2] " " x[1]]) print "  " x[1] " <-> " x[2] } }' | sort)
echo "Files that include each other (tests aside):"
[ -z "$mutualFiles" ] || echo "$mutualFiles"

# The host is the bottom floor; the console and the DOS view stand on it, beside each other.
upward=$(echo "$edges" | awk "$folder"' { f = folder($1); t = folder($2)
  if (f ~ /^platform\// && t ~ /^platform\// && t != "platform/host") print "  " $1 " -> " $2 }' | sort)
echo "Platform includes that do not go down a floor (tests too):"
[ -z "$upward" ] || echo "$upward"

# The program reaches the host only through platform/: <filesystem> belongs to the host
# floor. Tests, fuzz targets and the test kit stand outside the program and may use it.
pastHost=$(find "${folders[@]}" \( -name '*.cc' -o -name '*.h' \) ! -name '*_test.cc' ! -name '*_fuzz.cc' |
  grep -Ev '^(platform/host|testkit)/' | sort | xargs grep -lE '^#include <filesystem>|std::filesystem' |
  sed 's/^/  /' || true)
echo "Files that use <filesystem> outside platform/host (tests and the test kit aside):"
[ -z "$pastHost" ] || echo "$pastHost"

# With --check (the build's test), any of the last four lists not empty is a failure.
[ "$check" = 0 ] || [ -z "$mutual$mutualFiles$upward$pastHost" ]
