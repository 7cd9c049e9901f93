#!/bin/bash
# Builds the installer (installer/nomiku.nsi) in three passes, so that the uninstaller carries
# version information of its own ("Nomiku <version> Uninstaller", where NSIS would give it the
# installer's) and waits for the removal whatever its command line:
#   1. a small program whose only job is to write the removal program is built and run once
#      under Wine (the Wine prefix is the one <wine-run.sh> uses: the build's own, or
#      $WINEPREFIX); what it wrote is signed (when a certificate is configured,
#      tools/sign-file.sh);
#   2. Uninstall.exe is built around it (it runs the removal program from the temporary folder
#      and waits for it), and signed;
#   3. the installer is built around Uninstall.exe, and signed in turn.
#
#   tools/make-installer.sh <wine-run.sh> <version> <maker> <stage folder> <icon> <installer>
#
# <stage folder> holds Nomiku.exe, Vexal.dll, Nomiku.txt and Licenses.txt. The copyright year is
# the project's (NOMIKU_COPYRIGHT_YEAR in CMakeLists.txt).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=product-names.sh
source "$here/product-names.sh"
[ $# -eq 6 ] || {
  echo "usage: make-installer.sh <wine-run.sh> <version> <maker> <stage> <icon> <installer>" >&2
  exit 2
}
wine_run="$1" version="$2" maker="$3" stage="$4" icon="$5" installer="$6"
nsi="$here/../installer/nomiku.nsi"
year="$(sed -n 's/^set(NOMIKU_COPYRIGHT_YEAR \([0-9]*\))$/\1/p' "$here/../CMakeLists.txt")"
[ -n "$year" ] || { echo "make-installer.sh: no NOMIKU_COPYRIGHT_YEAR in CMakeLists.txt" >&2; exit 1; }
work="$(mktemp -d "$(dirname "$installer")/.make-installer.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# makensis runs the signing command from the installer's folder: the files by full path.
for v in NOMIKU_SIGN_CERT NOMIKU_SIGN_KEY NOMIKU_SIGN_PASS_FILE NOMIKU_SIGN_CA; do
  if [ -n "${!v:-}" ]; then export "$v=$(realpath "${!v}")"; fi
done
# The installer recognises the MSI package's installation by its upgrade code.
upgrade_code="$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$here/../installer/nomiku.wxs")"
[ -n "$upgrade_code" ] || { echo "make-installer.sh: no UpgradeCode in installer/nomiku.wxs" >&2; exit 1; }
common=(-V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DMAKER="$maker"
  -DCOPYRIGHT="Copyright (C) $year $maker" -DICON="$icon" -DMSI_UPGRADE_CODE="{$upgrade_code}"
  -DPROGRAM_FILE="$NOMIKU_PROGRAM_FILE" -DLIBRARY_FILE="$NOMIKU_LIBRARY_FILE"
  -DGUIDE_FILE="$NOMIKU_GUIDE_FILE" -DWINDOW_CLASS="$NOMIKU_WINDOW_CLASS")
sign=()
if [ -n "${NOMIKU_SIGN_CERT:-}" ]; then sign=("-DSIGN=bash '$here/sign-file.sh'"); fi

makensis "${common[@]}" -DUNINSTALLER_ONLY -DOUTFILE="$work/write-uninstaller.exe" "$nsi"
# It writes Uninstall.exe beside itself and ends; it shows nothing (/S).
WINEDEBUG=-all timeout 600 "$wine_run" "$work/write-uninstaller.exe" /S ||
  { echo "make-installer.sh: the program that writes the uninstaller failed" >&2; exit 1; }
[ -s "$work/Uninstall.exe" ] ||
  { echo "make-installer.sh: no uninstaller was written" >&2; exit 1; }
mkdir "$work/remover" "$work/launcher"
mv "$work/Uninstall.exe" "$work/remover/Uninstall.exe"
bash "$here/sign-file.sh" "$work/remover/Uninstall.exe"

makensis "${common[@]}" -DLAUNCHER -DREMOVER="$work/remover/Uninstall.exe" \
  -DOUTFILE="$work/launcher/Uninstall.exe" "${sign[@]}" "$nsi"
makensis "${common[@]}" -DSTAGE="$stage" -DUNINSTALLER="$work/launcher/Uninstall.exe" \
  -DOUTFILE="$installer" "${sign[@]}" "$nsi"
