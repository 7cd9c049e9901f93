#!/bin/bash
# Runs a Windows test program under Wine on a private X display: starts Xvfb on a free display
# number, prepares the Wine prefix (Japanese fonts), runs the test, stops the display again.
# Usage: run_under_xvfb.sh <build-dir>/wine-run.sh <test.exe> [arguments...]
set -uo pipefail
wine_run="$1"
shift
here="$(cd "$(dirname "$0")" && pwd)"
"$here/../../tools/wine-prefix-setup.sh" "$wine_run" || exit 1

display_file="$(mktemp)"
exec 3>"$display_file"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
display="$(head -n1 "$display_file")"
rm -f "$display_file"
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  kill "$xvfb_pid" 2>/dev/null
  exit 1
fi
export DISPLAY=":$display"
"$wine_run" "$@"
status=$?
# Let the prefix's Wine processes end before the display goes away.
prefix="$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$wine_run")"
WINEPREFIX="${WINEPREFIX:-$prefix}" timeout 30 wineserver -w 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
