#!/usr/bin/env bash
# The main job: a generated sample file area converted with the default settings,
# scanned by ClamAV with the project's one-line EICAR test database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/make-sample-area.sh" "$top/sample/area"
cd "$top/sample/area"
echo "--- Files.BBS before"
cat Files.BBS
status=0
MORVEL_SCAN_DB="$top/dosbin/eicar.ndb" MORVEL_SCREEN_DUMP="$top/sample/screen.txt" \
  "$top/sample/bin/morvel" || status=$?
echo "--- exit code $status"
echo "--- MORVEL.log"
cat MORVEL.log
echo "--- Files.BBS after"
cat Files.BBS
echo "--- the area now"
ls -l
echo "The converted area is in sample/area, the final screen in sample/screen.txt."
exit "$status"
