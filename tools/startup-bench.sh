#!/bin/bash
# Start-up time of Nomiku.exe against a bare Win32 window under the same Wine, side by side in
# one run: the time from process creation to the first visible window, several alternating
# repetitions, medians and their ratio. Uses the 64-bit Windows build (build/win64) on a
# private Xvfb display; builds what it needs first. The programs are measured as they ship:
# stripped copies (as tools/make-dist.sh makes them) of Nomiku.exe, Vexal.dll and the bare
# window, side by side in one folder of the build tree. Nomiku.exe starts once with no settings
# file and once with one that holds 10,000 user-defined values (the ratio of the two is the
# cost of the values); the start-up of the store and the list alone, and the save of one change
# with 10,000 values, are timed by bench/settings_bench.cpp.
# Usage: bash tools/startup-bench.sh [repetitions] [build folder]   (default 15, build/win64)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=product-names.sh
source tools/product-names.sh
repetitions="${1:-15}"
build="${2:-build/win64}"

if [ ! -f "$build/build.ninja" ]; then
  cmake --preset win64 >"$build.configure.log" 2>&1 || { tail -30 "$build.configure.log"; exit 1; }
fi
cmake --build "$build" -j 2 --target nomiku_app vexal bare_window startup_probe >/dev/null ||
  exit 1
bash tools/wine-prefix-setup.sh "$build/wine-run.sh" >/dev/null || exit 1

# shellcheck source=private_display.sh
source tools/private_display.sh
start_private_display 1280x800 || exit 1
trap stop_private_display EXIT

strip="$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")"
[ -x "$strip" ] || { echo "no strip tool in $build/CMakeCache.txt" >&2; exit 1; }
stage="$build/startup-bench"
rm -rf "$stage" && mkdir -p "$stage" || exit 1
for binary in "$NOMIKU_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE" bare_window.exe; do
  "$strip" --strip-all -o "$stage/$binary" "$build/bin/$binary" || exit 1
done
# A settings file as the window writes it, with 10,000 values.
{
  printf '[userValList]\r\nCount=10000\r\n'
  for ((i = 0; i < 10000; i++)); do printf '%d=value%d,%d.25\r\n' "$i" "$i" "$i"; done
  printf '[Option]\r\nStayOnTop=0\r\n'
} >"$stage/values-10000.ini"
stage="$(cd "$stage" && pwd)"
win_stage="Z:${stage//\//\\}"
"$build/wine-run.sh" "$build/bin/startup_probe.exe" "$repetitions" \
  "$win_stage\\bare_window.exe" "$win_stage\\$NOMIKU_PROGRAM_FILE" \
  "$win_stage\\$NOMIKU_PROGRAM_FILE?$win_stage\\values-10000.ini"
status=$?
# shellcheck disable=SC2016  # the pattern matches the literal "${WINEPREFIX:-...}" of wine-run.sh
prefix="$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$build/wine-run.sh")"
WINEPREFIX="${WINEPREFIX:-$prefix}" timeout 30 wineserver -w 2>/dev/null
exit $status
