#!/bin/bash
# Renders the program icon's SVG source at every size Windows asks for and packs the images into
# one .ico file (the 256-pixel image stored as PNG, as Windows expects).
# Usage: make_icon.sh <source.svg> <output.ico>
set -euo pipefail
source_svg="$1"
output="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
small=()
for size in 16 20 24 32 40 48 64; do
  rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" "$source_svg"
  small+=("$work/$size.png")
done
rsvg-convert -w 256 -h 256 -o "$work/256.png" "$source_svg"
icotool -c -o "$output.tmp" "${small[@]}" -r "$work/256.png"
mv -f "$output.tmp" "$output"
