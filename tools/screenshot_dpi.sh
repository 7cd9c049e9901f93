#!/bin/bash
# Takes light and dark screenshots of Nomiku at a raised screen resolution (Wine's "LogPixels")
# under a private Xvfb display, with the same two calculations as tools/run.sh --screenshot.
#
#   bash tools/screenshot_dpi.sh            # 144 DPI, into docs/nomiku-{light,dark}-144dpi.png
#   bash tools/screenshot_dpi.sh 192 DIR    # another resolution, into DIR
#
# Uses the 64-bit build (NOMIKU_BUILD_DIR picks another build folder), which tools/test.sh and
# tools/run.sh already make; it builds only Nomiku.exe and Vexal.dll when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
dpi="${1:-144}"
out="${2:-docs}"
build="${NOMIKU_BUILD_DIR:-build/win64}"
# shellcheck source=screenshot_session.sh
source tools/screenshot_session.sh
prepare_build "$build"

# A copy of the prefix at the wanted resolution, so that the real one keeps 96 DPI.
shots_prefix="$(shots_prefix_of "$build" "wineprefix-shots-$dpi")"

# shellcheck source=private_display.sh
source tools/private_display.sh
start_private_display 1600x1000
trap stop_private_display EXIT

run_wine() { WINEPREFIX="$shots_prefix" "$build/wine-run.sh" "$@"; }
run_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
run_wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
WINEPREFIX="$shots_prefix" timeout 30 wineserver -w 2>/dev/null || true

# The desktop is as large as the window at this resolution plus a margin.
shoot_both_styles "$build" "$shots_prefix" $((460 * dpi / 96)) $((250 * dpi / 96)) \
  "$out/nomiku-STYLE-${dpi}dpi.png" area,28.2743338823081 g2,19.6133 half,0.5 c,299792458 \
  h,6.62607015E-34 k,1.380649E-23 na,6.02214076E+23 r0,8.314462618 q,1.602176634E-19
