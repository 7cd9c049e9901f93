#!/bin/bash
# Builds the installer (installer/nomiku.nsi) in two passes, so that the uninstaller carries
# version information of its own ("Nomiku <version> Uninstaller", where NSIS would give it the
# installer's):
#   1. a small program whose only job is to write the uninstaller is built and run once under
#      Wine (the Wine prefix is the one <wine-run.sh> uses: the build's own, or $WINEPREFIX);
#   2. the uninstaller it wrote is signed (when a certificate is configured, tools/sign-file.sh)
#      and the installer is built around it, and signed in turn.
#
#   tools/make-installer.sh <wine-run.sh> <version> <maker> <stage folder> <icon> <installer>
#
# <stage folder> holds Nomiku.exe, Vexal.dll, Nomiku.txt and Licenses.txt.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -eq 6 ] || {
  echo "usage: make-installer.sh <wine-run.sh> <version> <maker> <stage> <icon> <installer>" >&2
  exit 2
}
wine_run="$1" version="$2" maker="$3" stage="$4" icon="$5" installer="$6"
nsi="$here/../installer/nomiku.nsi"
work="$(mktemp -d "$(dirname "$installer")/.make-installer.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# makensis runs the signing command from the installer's folder: the files by full path.
for v in NOMIKU_SIGN_CERT NOMIKU_SIGN_KEY NOMIKU_SIGN_PASS_FILE NOMIKU_SIGN_CA; do
  if [ -n "${!v:-}" ]; then export "$v=$(realpath "${!v}")"; fi
done

makensis -V2 -INPUTCHARSET UTF8 -DUNINSTALLER_ONLY -DVERSION="$version" -DMAKER="$maker" \
  -DICON="$icon" -DOUTFILE="$work/write-uninstaller.exe" "$nsi"
# It writes Uninstall.exe beside itself and ends; it shows nothing (/S).
WINEDEBUG=-all timeout 600 "$wine_run" "$work/write-uninstaller.exe" /S ||
  { echo "make-installer.sh: the program that writes the uninstaller failed" >&2; exit 1; }
[ -s "$work/Uninstall.exe" ] ||
  { echo "make-installer.sh: no uninstaller was written" >&2; exit 1; }
bash "$here/sign-file.sh" "$work/Uninstall.exe"

sign=()
if [ -n "${NOMIKU_SIGN_CERT:-}" ]; then sign=("-DSIGN=bash '$here/sign-file.sh'"); fi
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DMAKER="$maker" -DSTAGE="$stage" \
  -DICON="$icon" -DUNINSTALLER="$work/Uninstall.exe" -DOUTFILE="$installer" "${sign[@]}" "$nsi"
