#!/bin/bash
# Prepares a Wine prefix for Nomiku: creates it if needed and maps the Windows font names the
# window uses ("ＭＳ ゴシック", Tahoma) to the installed IPA Gothic fonts, so that Japanese text
# shows real glyphs instead of boxes.
# Usage: tools/wine-prefix-setup.sh <build-dir>/wine-run.sh
set -euo pipefail
wine_run="$1"
# shellcheck disable=SC2016  # the pattern matches the literal "${WINEPREFIX:-...}" of wine-run.sh
prefix="$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$wine_run")"
prefix="${WINEPREFIX:-$prefix}"
stamp="$prefix/.nomiku-fonts-2"
if [ ! -f "$prefix/system.reg" ]; then
  echo "Creating the Wine prefix $prefix (this takes a while the first time)..." >&2
  "$wine_run" wineboot -i >/dev/null 2>&1 || true
fi
# Wine's own fonts (Tahoma, Marlett for the title-bar buttons; Debian package fonts-wine) may
# have been installed after the prefix was made: link the missing ones into its font folder.
if [ -d /usr/share/wine/fonts ] && [ -d "$prefix/drive_c/windows/Fonts" ]; then
  for font in /usr/share/wine/fonts/*; do
    target="$prefix/drive_c/windows/Fonts/$(basename "$font")"
    [ -e "$target" ] || ln -s "$font" "$target"
  done
fi
[ -f "$stamp" ] && exit 0
# Tahoma exists in Wine but lacks Japanese glyphs: it is linked to IPA P Gothic for those.
tahoma_link="ipagp.ttf,IPAPGothic"
tahoma_hex="$(printf '%s' "$tahoma_link" | od -An -v -tx1 | tr -s ' \n' ' ' |
  sed 's/^ //; s/ $//; s/ /,00,/g'),00,00,00,00,00"
reg_text="Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
\"ＭＳ ゴシック\"=\"IPAGothic\"
\"ＭＳ Ｐゴシック\"=\"IPAPGothic\"
\"MS Gothic\"=\"IPAGothic\"
\"MS PGothic\"=\"IPAPGothic\"
\"MS UI Gothic\"=\"IPAPGothic\"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]
\"Tahoma\"=hex(7):$tahoma_hex
"
reg_file="$prefix/drive_c/nomiku-fonts.reg"
# reg import reads a .reg file in UTF-16 with a byte-order mark.
{ printf '\xff\xfe'; printf '%s' "$reg_text" | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } \
  > "$reg_file"
"$wine_run" reg import 'C:\nomiku-fonts.reg' >/dev/null 2>&1
rm -f "$reg_file"
touch "$stamp"
# The Wine server started here outlives its programs for a few seconds, and a program started
# meanwhile would join it and its environment (no display, for one). Let it end first.
WINEPREFIX="$prefix" timeout 60 wineserver -w 2>/dev/null || true
