#!/bin/bash
# Makes the release files from a built Windows build folder (Nomiku.exe, Vexal.dll, Nomiku.txt in
# <build>/bin):
#   <out>/Nomiku-<version>-win32/        the release as shipped: stripped binaries, the guide
#                                        (with the licence notices at its end) and Licenses.txt
#                                        (what tools/publish-update.sh puts on an update share)
#   <out>/Nomiku-<version>-win32.zip     the portable archive: the same four files
#   <out>/Nomiku-<version>-setup.exe     the installer (NSIS; tools/make-installer.sh, which runs
#                                        a program under Wine with <build>/wine-run.sh)
#   <out>/Nomiku-<version>.msi           the MSI package (wixl; tools/make-msi.sh)
#   <out>/Nomiku-<version>-debug/        Nomiku.exe.debug and Vexal.dll.debug, the debug
#                                        information for crash analysis (the binaries name them
#                                        through a debug link)
# Usage: tools/make-dist.sh <build folder> <output folder> [--version <version>]
# The version is the build's (CMake project version) unless given; either way it must be the
# version the binaries carry.
# With a certificate configured (NOMIKU_SIGN_CERT and NOMIKU_SIGN_KEY, see tools/sign-file.sh)
# both binaries, the uninstaller, the installer and the MSI package are signed and their
# signatures verified;
# without NOMIKU_SIGN_TIMESTAMP it warns that the signatures carry no time-stamp.
# Everything is made in a temporary folder inside <output folder> and moved into place only when
# all of it is made: a failure leaves no half-made release (and the earlier files of the same
# version stay as they were).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=product-names.sh
source "$here/product-names.sh"
# Debian's Python (tools/setup.sh installs it), else the first on the path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
shift 2
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version="$(cache CMAKE_PROJECT_VERSION)"
if [ "${1:-}" = "--version" ]; then version="${2:-}"; fi
maker="$(sed -n 's/^#define NOMIKU_MAKER "\(.*\)"$/\1/p' "$build/generated/nomiku_version.h")"
objcopy="$(cache CMAKE_OBJCOPY)"
strip="$(cache CMAKE_STRIP)"
if ! { [ -n "$version" ] && [ -n "$maker" ] && [ -x "$objcopy" ] && [ -x "$strip" ]; }; then
  echo "make-dist.sh: $build is not a configured Windows build" >&2
  exit 1
fi
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
  echo "make-dist.sh: the version must be three numbers (1.2.3), not '$version'" >&2
  exit 1
}
for binary in "$NOMIKU_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE"; do
  carried="$("$python" "$here/pe-version-info.py" "$build/bin/$binary" | sed -n 's/^version //p')"
  [ "$carried" = "$version.0" ] || {
    echo "make-dist.sh: $build/bin/$binary is version $carried, not $version" >&2
    exit 1
  }
done

if [ -n "${NOMIKU_SIGN_CERT:-}" ] && [ -z "${NOMIKU_SIGN_TIMESTAMP:-}" ]; then
  echo "make-dist.sh: warning: NOMIKU_SIGN_TIMESTAMP is not set; the signatures carry no" \
    "time-stamp and turn invalid when the certificate expires" >&2
fi

name="Nomiku-$version"
work="$(mktemp -d "$out/.make-dist.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/$name-win32"
debug="$work/$name-debug"
mkdir -p "$stage" "$debug"
for binary in "$NOMIKU_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE"; do
  cp "$build/bin/$binary" "$stage/$binary"
  "$objcopy" --only-keep-debug "$stage/$binary" "$debug/$binary.debug"
  "$strip" --strip-all "$stage/$binary"
  (cd "$debug" && "$objcopy" --add-gnu-debuglink="$binary.debug" "$stage/$binary")
done
bash "$here/sign-file.sh" "$stage/$NOMIKU_PROGRAM_FILE" "$stage/$NOMIKU_LIBRARY_FILE"

# The licence notices of the libraries linked into the binaries: a file of their own (UTF-8 with
# byte-order mark, CR LF, as the guide) and the guide's end.
notices="$("$python" "$here/license-notices.py")"
{ printf '\xef\xbb\xbf'; printf '%s\n' "$notices"; } | sed 's/$/\r/' >"$stage/Licenses.txt"
{
  cat "$build/bin/$NOMIKU_GUIDE_FILE"
  printf '\r\n'
  printf '%s\n' "$notices" | sed 's/$/\r/'
} >"$stage/$NOMIKU_GUIDE_FILE"

(cd "$stage" && zip -q -X "$work/$name-win32.zip" "$NOMIKU_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE" \
  "$NOMIKU_GUIDE_FILE" Licenses.txt)

# The installer, built in passes (the uninstaller is written by a run under Wine), and the MSI
# package.
bash "$here/make-installer.sh" "$build/wine-run.sh" "$version" "$maker" "$stage" \
  "$build/generated/nomiku.ico" "$work/$name-setup.exe"
bash "$here/make-msi.sh" "$version" "$maker" "$stage" "$build/generated/nomiku.ico" "$work/$name.msi"

# All made: into place.
made=("$name-win32" "$name-debug" "$name-win32.zip" "$name-setup.exe" "$name.msi")
for f in "${made[@]}"; do rm -rf "${out:?}/$f"; done
for f in "${made[@]}"; do mv "$work/$f" "$out/$f"; done

for f in "$out/$name-setup.exe" "$out/$name.msi" "$out/$name-win32.zip" "$out/$name-win32"/* \
  "$out/$name-debug"/*; do
  printf '%10d  %s\n' "$(stat -c %s "$f")" "${f#"$out"/}"
done
