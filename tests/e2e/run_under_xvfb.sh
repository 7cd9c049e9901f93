#!/bin/bash
# Runs a Windows test program under Wine on a private X display: starts Xvfb on a free display
# number, prepares the Wine prefix (Japanese fonts), runs the test, stops the display again.
# Usage: run_under_xvfb.sh <build-dir>/wine-run.sh <test.exe> [arguments...]
set -uo pipefail
wine_run="$1"
shift
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck disable=SC2016  # the pattern matches the literal "${WINEPREFIX:-...}" of wine-run.sh
prefix="$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$wine_run")"
# A prefix of the test program's own, beside the build's: its Wine server and desktop then live
# on this display only, never on the display of another test that ends meanwhile.
WINEPREFIX="${WINEPREFIX:-$prefix}-$(basename "$1" .exe)"
export WINEPREFIX
"$here/../../tools/wine-prefix-setup.sh" "$wine_run" || exit 1

# shellcheck source=../../tools/private_display.sh
source "$here/../../tools/private_display.sh"
start_private_display 1280x800 || exit 1
"$wine_run" "$@"
status=$?
# Let the prefix's Wine processes end before the display goes away.
timeout 30 wineserver -w 2>/dev/null
stop_private_display
exit $status
