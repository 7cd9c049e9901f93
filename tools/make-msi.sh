#!/bin/bash
# Builds the MSI package (installer/nomiku.wxs) with wixl (Debian's msitools) and signs it when a
# certificate is configured (tools/sign-file.sh).
#
#   tools/make-msi.sh <version> <maker> <stage folder> <icon> <msi>
#
# <stage folder> holds Nomiku.exe, Vexal.dll, Nomiku.txt and Licenses.txt.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=product-names.sh
source "$here/product-names.sh"
[ $# -eq 5 ] || { echo "usage: make-msi.sh <version> <maker> <stage> <icon> <msi>" >&2; exit 2; }
version="$1" maker="$2" stage="$3" icon="$4" msi="$5"
msi="$(cd "$(dirname "$msi")" && pwd)/$(basename "$msi")"
work="$(mktemp -d "$(dirname "$msi")/.make-msi.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# wixl takes the files by paths relative to the description's folder.
cp "$here/../installer/nomiku.wxs" "$work/nomiku.wxs"
cp "$icon" "$work/nomiku.ico"
for f in "$NOMIKU_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE" "$NOMIKU_GUIDE_FILE" Licenses.txt; do
  cp "$stage/$f" "$work/$f"
done
(cd "$work" && wixl -a x86 -D Version="$version" -D Maker="$maker" \
  -D ProgramFile="$NOMIKU_PROGRAM_FILE" -D LibraryFile="$NOMIKU_LIBRARY_FILE" \
  -D GuideFile="$NOMIKU_GUIDE_FILE" -o "$work/out.msi" nomiku.wxs)
# wixl makes every property-setting action a deferred one (type 51 + 2048), which would set the
# entry's properties too late: they run at once (51).
# shellcheck disable=SC2016  # the backquotes quote SQL names for msibuild, not the shell
msibuild "$work/out.msi" -q 'UPDATE `CustomAction` SET `Type` = 51'
bash "$here/sign-file.sh" "$work/out.msi"
mv -f "$work/out.msi" "$msi"
