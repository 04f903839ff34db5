#!/bin/bash
# Prints which folders of the program include which: one line per pair of folders with
# the number of #include lines, then the folders that include each other and the
# files whose units (name.h with name.cc) include each other.
# Usage: scripts/include-graph.sh [folder...]   (default: the program's folders)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  set -- ground report identify drivers scanning filelist run
fi
folders=()
for f in "$@"; do [ -d "$f" ] && folders+=("$f"); done

# "from-unit to-unit" for every include of one folder's file into another's.
edges=$(grep -H '^#include "[a-z_0-9]*/' $(find "${folders[@]}" -name '*.cc' -o -name '*.h' | sort) |
  sed -E 's#^([^:]*)\.(cc|h):\#include "([^"]*)\.h".*#\1 \3#' |
  sed -E 's#_test ([^ ]*)$# \1#' |
  awk '{ split($1, a, "/"); split($2, b, "/"); if (a[1] != b[1]) print }')

echo "Includes between folders (from -> to: include lines):"
echo "$edges" | awk '{ split($1, a, "/"); split($2, b, "/"); print a[1] " -> " b[1] }' |
  sort | uniq -c | awk '{ printf "  %-10s -> %-10s %3d\n", $2, $4, $1 }'

echo "Folders that include each other:"
echo "$edges" | awk '{ split($1, a, "/"); split($2, b, "/"); print a[1], b[1] }' | sort -u |
  awk '{ seen[$1 " " $2] = 1 } END { for (p in seen) { split(p, x, " ");
         if (x[1] < x[2] && seen[x[2] " " x[1]]) print "  " x[1] " <-> " x[2] } }' | sort

echo "Files that include each other:"
echo "$edges" | sort -u |
  awk '{ seen[$1 " " $2] = 1 } END { for (p in seen) { split(p, x, " ");
         if (x[1] < x[2] && seen[x[2] " " x[1]]) print "  " x[1] " <-> " x[2] } }' | sort
