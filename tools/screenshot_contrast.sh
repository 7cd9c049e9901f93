#!/bin/bash
# Takes the window's picture in Windows' high-contrast mode under a private Xvfb display, into
# docs/nomiku-high-contrast.png: a copy of the build's Wine prefix gets a black high-contrast
# colour scheme and the mode switched on as Windows keeps it, and the settings ask for the dark
# style, which the mode overrides.
#
#   bash tools/screenshot_contrast.sh [FILE]
#
# Uses the 64-bit build (NOMIKU_BUILD_DIR picks another build folder); it builds only Nomiku.exe
# and Vexal.dll when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/nomiku-high-contrast.png}"
build="${NOMIKU_BUILD_DIR:-build/win64}"
# shellcheck source=screenshot_session.sh
source tools/screenshot_session.sh
prepare_build "$build"

shots_prefix="$(shots_prefix_of "$build" wineprefix-shots-contrast)"

# shellcheck source=private_display.sh
source tools/private_display.sh
start_private_display 1024x768
trap stop_private_display EXIT

run_wine() { WINEPREFIX="$shots_prefix" "$build/wine-run.sh" "$@"; }
# Windows' "High Contrast Black" colours.
while read -r name colour; do
  run_wine reg add 'HKCU\Control Panel\Colors' /v "$name" /t REG_SZ /d "$colour" /f >/dev/null
done <<'COLOURS'
ActiveBorder 0 0 0
ActiveTitle 0 0 0
AppWorkSpace 0 0 0
Background 0 0 0
ButtonAlternateFace 0 0 0
ButtonDkShadow 255 255 255
ButtonFace 0 0 0
ButtonHilight 255 255 255
ButtonLight 0 0 0
ButtonShadow 255 255 255
ButtonText 255 255 255
GradientActiveTitle 0 0 0
GradientInactiveTitle 0 0 0
GrayText 63 242 63
Hilight 26 235 255
HilightText 0 0 0
HotTrackingColor 255 255 0
InactiveBorder 0 0 0
InactiveTitle 0 0 0
InactiveTitleText 255 255 255
InfoText 255 255 255
InfoWindow 0 0 0
Menu 0 0 0
MenuBar 0 0 0
MenuHilight 26 235 255
MenuText 255 255 255
Scrollbar 0 0 0
TitleText 255 255 255
Window 0 0 0
WindowFrame 255 255 255
WindowText 255 255 255
COLOURS
run_wine reg add 'HKCU\Control Panel\Accessibility\HighContrast' /v Flags /t REG_SZ /d 127 /f \
  >/dev/null
WINEPREFIX="$shots_prefix" timeout 30 wineserver -w 2>/dev/null || true

shots="$(mktemp -d)"
shoot_both_styles "$build" "$shots_prefix" 460 250 "$shots/nomiku-STYLE.png" \
  area,28.2743338823081 g2,19.6133 half,0.5 averyveryverylongnameforavalue,123456789.123456
mkdir -p "$(dirname "$out")"
cp "$shots/nomiku-dark.png" "$out"
rm -rf "$shots"
echo "$out"
