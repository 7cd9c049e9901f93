# shellcheck shell=bash
# Sourced by the scripts that take the window's pictures (tools/run.sh, tools/screenshot_dpi.sh,
# tools/screenshot_contrast.sh).
#
# prepare_build <build folder> [toolchain file]: configures the folder when it has no build yet
# (with the toolchain given, else the one its name asks for: 32-bit where it holds "win32", 64-bit
# otherwise), builds Nomiku.exe and Vexal.dll and prepares the build's Wine prefix.
# The product's names (NOMIKU_PROGRAM_FILE, ...) come with it: tools/product-names.sh.
# shellcheck source=product-names.sh
source "$(dirname "${BASH_SOURCE[0]}")/product-names.sh"

prepare_build() {
  local build="$1" toolchain="${2:-}"
  if [ -z "$toolchain" ]; then
    case "$build" in
      *win32*) toolchain=cmake/toolchain-mingw-i686.cmake ;;
      *) toolchain=cmake/toolchain-mingw-x86_64.cmake ;;
    esac
  fi
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
  fi
  cmake --build "$build" --target nomiku_app vexal -j 2
  bash tools/wine-prefix-setup.sh "$build/wine-run.sh"
}

# shots_prefix_of <build folder> <copy name>: a copy of the build's Wine prefix, made once, so
# that the settings written for the pictures stay out of the real one; prints its path.
shots_prefix_of() {
  local build="$1" name="$2" prefix shots
  prefix="$PWD/$build/wineprefix"
  shots="$PWD/$build/$name"
  if [ ! -d "$shots" ]; then
    WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
    cp -a "$prefix" "$shots"
  fi
  echo "$shots"
}

# shoot_both_styles <build folder> <shots prefix> <desktop width> <desktop height>
#   <file pattern, STYLE standing for light or dark> <user value entries...>:
# for each style, starts Nomiku on a Wine desktop of that size with these user values, makes
# two calculations and writes the desktop into the file. Needs a display (DISPLAY).
shoot_both_styles() {
  local build="$1" shots="$2" width="$3" height="$4" pattern="$5"
  shift 5
  local user_dir="" maker_dir style theme_id file entry i entries=()
  for entry in "$shots"/drive_c/users/*; do
    entry="${entry##*/}"
    if [ "$entry" != Public ]; then user_dir="$entry"; break; fi
  done
  maker_dir="$shots/drive_c/users/$user_dir/AppData/Roaming/$NOMIKU_MAKER"
  mkdir -p "$maker_dir" "$(dirname "$pattern")"
  i=0
  for entry in "$@"; do
    entries+=("$i=$entry")
    i=$((i + 1))
  done
  for style in light dark; do
    theme_id=1
    [ "$style" = dark ] && theme_id=2
    printf '%s\r\n' "[Theme]" "ThemeID=$theme_id" "[FormMain]" "Left=12" "Top=8" \
      "[userValList]" "Count=$#" "${entries[@]}" >"$maker_dir/${NOMIKU_PROGRAM_FILE%.*}.ini"
    WINEPREFIX="$shots" "$build/wine-run.sh" explorer "/desktop=Nomiku,${width}x${height}" \
      "$build/bin/$NOMIKU_PROGRAM_FILE" &
    for _ in $(seq 300); do
      xdotool search --name '^Nomiku$' >/dev/null 2>&1 && break
      sleep 0.2
    done
    sleep 2
    # Two calculations; after Enter the caret is at the start, so the old text is selected first.
    xdotool type --delay 60 'r = 3.5' && xdotool key Return
    sleep 0.5
    xdotool key End shift+Home && xdotool type --delay 60 'area = pi*r^2' && xdotool key Return
    sleep 1
    file="${pattern//STYLE/$style}"
    import -window root -crop "${width}x${height}+0+0" "$file"
    xdotool key alt+F4 || true
    WINEPREFIX="$shots" timeout 30 wineserver -w 2>/dev/null || true
    echo "$file"
  done
}
