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
root="$PWD"
dpi="${1:-144}"
out="${2:-docs}"
build="${NOMIKU_BUILD_DIR:-build/win64}"
case "$build" in
  *win32*) toolchain=cmake/toolchain-mingw-i686.cmake ;;
  *) toolchain=cmake/toolchain-mingw-x86_64.cmake ;;
esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
fi
cmake --build "$build" --target nomiku_app vexal -j 2
bash tools/wine-prefix-setup.sh "$build/wine-run.sh"

# A copy of the prefix at the wanted resolution, so that the real one keeps 96 DPI.
prefix="$root/$build/wineprefix"
shots_prefix="$root/$build/wineprefix-shots-$dpi"
if [ ! -d "$shots_prefix" ]; then
  WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
  cp -a "$prefix" "$shots_prefix"
fi
user_dir="$(ls "$shots_prefix/drive_c/users" | grep -v -x Public | head -n1)"
maker_dir="$shots_prefix/drive_c/users/$user_dir/AppData/Roaming/Morivane"
mkdir -p "$maker_dir" "$out"

# shellcheck source=private_display.sh
source tools/private_display.sh
start_private_display 1600x1000
trap stop_private_display EXIT

run_wine() { WINEPREFIX="$shots_prefix" "$build/wine-run.sh" "$@"; }
run_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
run_wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
WINEPREFIX="$shots_prefix" timeout 30 wineserver -w 2>/dev/null || true

# The desktop is as large as the window at this resolution plus a margin.
desktop_width=$((460 * dpi / 96))
desktop_height=$((250 * dpi / 96))
for style in light dark; do
  theme_id=1
  [ "$style" = dark ] && theme_id=2
  printf '%s\r\n' "[Theme]" "ThemeID=$theme_id" "[FormMain]" "Left=12" "Top=8" \
    "[userValList]" "Count=9" "0=area,28.2743338823081" "1=g2,19.6133" "2=half,0.5" \
    "3=c,299792458" "4=h,6.62607015E-34" "5=k,1.380649E-23" "6=na,6.02214076E+23" \
    "7=r0,8.314462618" "8=q,1.602176634E-19" \
    > "$maker_dir/Nomiku.ini"
  run_wine explorer "/desktop=Nomiku,${desktop_width}x${desktop_height}" \
    "$build/bin/Nomiku.exe" &
  for _ in $(seq 300); do
    xdotool search --name '^Nomiku$' >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 2
  xdotool type --delay 60 'r = 3.5' && xdotool key Return
  sleep 0.5
  xdotool key End shift+Home && xdotool type --delay 60 'area = pi*r^2' && xdotool key Return
  sleep 1
  file="$out/nomiku-$style-${dpi}dpi.png"
  import -window root -crop "${desktop_width}x${desktop_height}+0+0" "$file"
  xdotool key alt+F4 || true
  WINEPREFIX="$shots_prefix" timeout 30 wineserver -w 2>/dev/null || true
  echo "$file"
done
