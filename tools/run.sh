#!/bin/bash
# Builds Nomiku.exe and Vexal.dll (32-bit Windows build), prepares the Wine prefix so that the
# Japanese texts show real glyphs, and starts the calculator under Wine.
#
#   bash tools/run.sh                # start Nomiku on the current X display (DISPLAY)
#   bash tools/run.sh --win32        # the same, always with the shipped 32-bit build
#   bash tools/run.sh --screenshot   # take light and dark screenshots under Xvfb into docs/
#
# Where the kernel cannot run 32-bit programs and 32-bit Wine is emulated (minutes before the
# window appears), the calculator and the screenshots come from the 64-bit build of the same
# sources, which runs at full speed; --win32 runs the 32-bit build anyway. NOMIKU_BUILD_DIR picks
# another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh  # also Wine's own fonts: Tahoma, and Marlett for the title-bar buttons

mode=run
force32=0
case "${1:-}" in
  --screenshot) mode=screenshot ;;
  --win32) force32=1 ;;
  "") ;;
  *) echo "usage: bash tools/run.sh [--win32 | --screenshot]" >&2; exit 2 ;;
esac

emulated32=0
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then emulated32=1; fi
if [ "$emulated32" = 1 ] && [ "$force32" = 0 ]; then
  if [ "$mode" = run ]; then
    echo "32-bit programs run here only through an emulator (minutes per start):" \
      "starting the 64-bit build of the same sources (--win32 runs the 32-bit one)." >&2
  fi
  default_build=build/win64
  toolchain=cmake/toolchain-mingw-x86_64.cmake
else
  default_build=build/win32
  toolchain=cmake/toolchain-mingw-i686.cmake
fi
build="${NOMIKU_BUILD_DIR:-$default_build}"
# shellcheck source=screenshot_session.sh
source tools/screenshot_session.sh  # also the product's names (tools/product-names.sh)
prepare_build "$build" "$toolchain"

if [ "$mode" = run ]; then
  if [ -z "${DISPLAY:-}" ]; then
    echo "No X display (DISPLAY is empty). Start one, or use --screenshot." >&2
    exit 1
  fi
  exec "$build/wine-run.sh" "$build/bin/$NOMIKU_PROGRAM_FILE"
fi

# --- screenshots ---
shots_prefix="$(shots_prefix_of "$build" wineprefix-shots)"
# shellcheck source=private_display.sh
source tools/private_display.sh
start_private_display 1024x768
trap stop_private_display EXIT
shoot_both_styles "$build" "$shots_prefix" 460 250 docs/nomiku-STYLE.png \
  area,28.2743338823081 g2,19.6133 half,0.5
