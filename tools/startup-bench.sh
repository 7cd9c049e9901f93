#!/bin/bash
# Start-up time of Nomiku.exe against a bare Win32 window under the same Wine, side by side in
# one run: the time from process creation to the first visible window, several alternating
# repetitions, medians and their ratio. Uses the 64-bit Windows build (build/win64) on a
# private Xvfb display; builds what it needs first. The programs are measured as they ship:
# stripped copies (as tools/make-dist.sh makes them) of Nomiku.exe, Vexal.dll and the bare
# window, side by side in one folder of the build tree.
# Usage: bash tools/startup-bench.sh [repetitions]   (default 15)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
repetitions="${1:-15}"
build=build/win64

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
for binary in Nomiku.exe Vexal.dll bare_window.exe; do
  "$strip" --strip-all -o "$stage/$binary" "$build/bin/$binary" || exit 1
done
stage="$(cd "$stage" && pwd)"
"$build/wine-run.sh" "$build/bin/startup_probe.exe" "$repetitions" \
  "Z:${stage//\//\\}\\bare_window.exe" "Z:${stage//\//\\}\\Nomiku.exe"
status=$?
# shellcheck disable=SC2016  # the pattern matches the literal "${WINEPREFIX:-...}" of wine-run.sh
prefix="$(sed -n 's/^export WINEPREFIX="\${WINEPREFIX:-\(.*\)}"$/\1/p' "$build/wine-run.sh")"
WINEPREFIX="${WINEPREFIX:-$prefix}" timeout 30 wineserver -w 2>/dev/null
exit $status
