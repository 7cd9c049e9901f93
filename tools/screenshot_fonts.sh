#!/bin/bash
# Takes light and dark screenshots of Nomiku with the system's fonts at a larger size (22 pixels
# by default: the menu, title and message fonts of "Control Panel\Desktop\WindowMetrics") under a
# private Xvfb display, each with the list's menu open and the keyboard's cursor on "削除".
#
#   bash tools/screenshot_fonts.sh            # 22 px, into docs/nomiku-{light,dark}-fonts22.png
#   bash tools/screenshot_fonts.sh 28 DIR     # another size, into DIR
#
# Uses the 64-bit build (NOMIKU_BUILD_DIR picks another build folder); it builds only Nomiku.exe
# and Vexal.dll when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
px="${1:-22}"
out="${2:-docs}"
build="${NOMIKU_BUILD_DIR:-build/win64}"
# shellcheck source=screenshot_session.sh
source tools/screenshot_session.sh
prepare_build "$build"
shots_prefix="$(shots_prefix_of "$build" "wineprefix-shots-fonts-$px")"

# shellcheck source=private_display.sh
source tools/private_display.sh
start_private_display 1024x768
trap stop_private_display EXIT

run_wine() { WINEPREFIX="$shots_prefix" "$build/wine-run.sh" "$@"; }
# A LOGFONTW of Tahoma, `px` pixels high, in hexadecimal as the registry keeps it.
logfont="$(python3 - "$px" <<'PY'
import struct, sys
px = int(sys.argv[1])
face = "Tahoma".encode("utf-16-le").ljust(64, b"\0")
print(struct.pack("<5l8B", -px, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0).hex() + face.hex())
PY
)"
metrics='HKCU\Control Panel\Desktop\WindowMetrics'
for name in MenuFont CaptionFont SmCaptionFont StatusFont MessageFont IconFont; do
  run_wine reg add "$metrics" /v "$name" /t REG_BINARY /d "$logfont" /f >/dev/null
done
WINEPREFIX="$shots_prefix" timeout 30 wineserver -w 2>/dev/null || true

user_dir=""
for entry in "$shots_prefix/drive_c/users"/*; do
  [ -e "$entry" ] || continue
  entry="${entry##*/}"
  if [ "$entry" != Public ]; then user_dir="$entry"; break; fi
done
[ -n "$user_dir" ] || exit 1  # the prefix has no user folder
maker_dir="$shots_prefix/drive_c/users/$user_dir/AppData/Roaming/$NOMIKU_MAKER"
mkdir -p "$maker_dir" "$out"
for style in light dark; do
  theme_id=1
  [ "$style" = dark ] && theme_id=2
  printf '%s\r\n' "[Theme]" "ThemeID=$theme_id" "[FormMain]" "Left=12" "Top=8" \
    "[userValList]" "Count=2" "0=area,28.2743338823081" "1=half,0.5" >"$maker_dir/${NOMIKU_PROGRAM_FILE%.*}.ini"
  run_wine explorer "/desktop=Nomiku,520x300" "$build/bin/$NOMIKU_PROGRAM_FILE" &
  for _ in $(seq 300); do
    xdotool search --name '^Nomiku$' >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 2
  xdotool type --delay 60 '1/3' && xdotool key Return
  sleep 0.5
  # To the list (expression, answer, 16進表示, digits, list), its first entry, its menu, the
  # cursor on the first item.
  xdotool key Tab Tab Tab Tab && sleep 0.3 && xdotool key Down && sleep 0.3
  xdotool key shift+F10 && sleep 0.8 && xdotool key Down && sleep 0.8
  file="$out/nomiku-$style-fonts$px.png"
  import -window root -crop 520x300+0+0 "$file"
  xdotool key Escape && sleep 0.3
  xdotool key alt+F4 || true
  WINEPREFIX="$shots_prefix" timeout 30 wineserver -w 2>/dev/null || true
  echo "$file"
done
