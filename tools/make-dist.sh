#!/bin/bash
# Makes the release files from a built Windows build folder (Nomiku.exe, Vexal.dll, Nomiku.txt in
# <build>/bin):
#   <out>/Nomiku-<version>-win32/        the release as shipped: stripped binaries and the guide
#                                        (what tools/publish-update.sh puts on an update share)
#   <out>/Nomiku-<version>-win32.zip     the portable archive: the same three files
#   <out>/Nomiku-<version>-setup.exe     the installer (NSIS)
#   <out>/Nomiku-<version>-debug/        Nomiku.exe.debug and Vexal.dll.debug, the debug
#                                        information for crash analysis (the binaries name them
#                                        through a debug link)
# Usage: tools/make-dist.sh <build folder> <output folder> [--version <version>]
# The version is the build's (CMake project version) unless given.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
shift 2
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version="$(cache CMAKE_PROJECT_VERSION)"
if [ "${1:-}" = "--version" ]; then version="$2"; fi
maker="$(sed -n 's/^#define NOMIKU_MAKER "\(.*\)"$/\1/p' "$build/generated/nomiku_version.h")"
objcopy="$(cache CMAKE_OBJCOPY)"
strip="$(cache CMAKE_STRIP)"
[ -n "$version" ] && [ -n "$maker" ] && [ -x "$objcopy" ] && [ -x "$strip" ] || {
  echo "make-dist.sh: $build is not a configured Windows build" >&2
  exit 1
}

name="Nomiku-$version"
stage="$out/$name-win32"
debug="$out/$name-debug"
rm -rf "$stage" "$debug"
mkdir -p "$stage" "$debug"
for binary in Nomiku.exe Vexal.dll; do
  cp "$build/bin/$binary" "$stage/$binary"
  "$objcopy" --only-keep-debug "$stage/$binary" "$debug/$binary.debug"
  "$strip" --strip-all "$stage/$binary"
  (cd "$debug" && "$objcopy" --add-gnu-debuglink="$binary.debug" "$stage/$binary")
done
cp "$build/bin/Nomiku.txt" "$stage/Nomiku.txt"

rm -f "$out/$name-win32.zip"
(cd "$stage" && zip -q -X "$out/$name-win32.zip" Nomiku.exe Vexal.dll Nomiku.txt)

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DMAKER="$maker" -DSTAGE="$stage" \
  -DICON="$build/generated/nomiku.ico" -DOUTFILE="$out/$name-setup.exe" \
  "$here/../installer/nomiku.nsi"

for f in "$out/$name-setup.exe" "$out/$name-win32.zip" "$stage"/* "$debug"/*; do
  printf '%10d  %s\n' "$(stat -c %s "$f")" "${f#"$out"/}"
done
