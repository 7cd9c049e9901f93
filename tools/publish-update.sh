#!/bin/bash
# Puts a release onto a site's update share, in the layout Nomiku reads at start-up:
#   <share folder>/Nomiku_Metriva/Nomiku.ex$   the program (installed as Nomiku.exe)
#   <share folder>/Nomiku_Metriva/Vexal.dll    the library
#   <share folder>/Nomiku_Metriva/Nomiku.txt   the guide
# (into Nomiku_Metriva/x86/ instead when the share has that folder, as the program then looks
# there). <share folder> is the update folder as this machine sees it, for example the mounted
# \\server\share\!application\!latest\.
#
#   tools/publish-update.sh <share folder> [<release folder>]
#   tools/publish-update.sh --rollback <share folder>
#
# The release folder holds Nomiku.exe, Vexal.dll and Nomiku.txt; by default it is the one
# tools/package.sh made for this source's version (dist/Nomiku-<version>-win32).
#
# A program checking the share meanwhile never sees a half-written file: each file is written
# under a temporary name in the same folder and then renamed into place, the library and the
# guide before the program. Each published file carries the time of publishing as its time stamp
# (the program updates when the share's files are about a minute newer than its own).
# The release that was on the share is kept in the folder beside it (Nomiku_Metriva.previous);
# --rollback publishes it again, and keeps the release it replaces there in turn. A publish that
# was interrupted leaves every file either old or new; running it again completes it, and keeps
# the release from before the interrupted run as the previous one.
set -euo pipefail

usage() {
  echo "usage: $0 <share folder> [<release folder>]" >&2
  echo "       $0 --rollback <share folder>" >&2
  exit 2
}

rollback=0
if [ "${1:-}" = "--rollback" ]; then
  rollback=1
  shift
  [ $# -eq 1 ] || usage
else
  [ $# -ge 1 ] && [ $# -le 2 ] || usage
fi
share="${1%/}"
[ -d "$share" ] || { echo "publish-update.sh: no folder $share" >&2; exit 1; }

package="$share/Nomiku_Metriva"
[ -d "$package/x86" ] && package="$package/x86"
previous="$package.previous"
marker="$package.publishing"
# Share file names, in publishing order: the program comes last, so that a program that sees
# the new program file also sees the new library.
share_names=(Vexal.dll Nomiku.txt 'Nomiku.ex$')

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The release to publish, staged locally under the share's names.
if [ "$rollback" = 1 ]; then
  [ -f "$previous/Nomiku.ex\$" ] || { echo "publish-update.sh: no previous release in $previous" >&2; exit 1; }
  source_text="the previous release ($previous)"
  for name in "${share_names[@]}"; do
    [ -f "$previous/$name" ] && cp "$previous/$name" "$work/$name"
  done
else
  release="${2:-}"
  if [ -z "$release" ]; then
    root="$(cd "$(dirname "$0")/.." && pwd)"
    version="$(sed -n 's/^project(Nomiku VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
    release="$root/dist/Nomiku-$version-win32"
  fi
  release="${release%/}"
  for f in Nomiku.exe Vexal.dll; do
    [ -f "$release/$f" ] || { echo "publish-update.sh: $release/$f is missing" >&2; exit 1; }
  done
  source_text="$release"
  cp "$release/Vexal.dll" "$work/Vexal.dll"
  cp "$release/Nomiku.exe" "$work/Nomiku.ex\$"
  [ -f "$release/Nomiku.txt" ] && cp "$release/Nomiku.txt" "$work/Nomiku.txt"
fi

mkdir -p "$package"
# Temporary files of an interrupted run are never read by the program; clear them away.
find "$package" -maxdepth 1 -name '.*.publishing-*' -delete

# Keep the release on the share as the previous one, unless the last run was interrupted: the
# share then holds a mixture, and the previous folder already holds the release before it.
if [ ! -e "$marker" ] && [ -f "$package/Nomiku.ex\$" ]; then
  rm -rf "$previous.new"
  mkdir -p "$previous.new"
  for name in "${share_names[@]}"; do
    [ -f "$package/$name" ] && cp -p "$package/$name" "$previous.new/$name"
  done
  rm -rf "$previous"
  mv "$previous.new" "$previous"
fi
date -u '+%Y-%m-%d %H:%M:%S UTC' >"$marker"

stamp="$(date '+%Y-%m-%d %H:%M:%S')"
echo "Publishing $source_text to $package:"
for name in "${share_names[@]}"; do
  [ -f "$work/$name" ] || continue
  temporary="$package/.$name.publishing-$$"
  cp "$work/$name" "$temporary"
  touch -d "$stamp" "$temporary"
  mv -f "$temporary" "$package/$name"
  printf '  %-11s %9d bytes  %s\n' "$name" "$(stat -c %s "$package/$name")" "$stamp"
done
rm -f "$marker"
if [ -d "$previous" ]; then
  echo "The release it replaced is kept in $previous (tools/publish-update.sh --rollback $share)."
fi
