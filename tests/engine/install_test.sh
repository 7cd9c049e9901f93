#!/bin/bash
# Installs the native build into a temporary prefix and builds two programs against it: one
# with find_package(Vexal) and its imported target, one in C with pkg-config. Both must run
# and print what the library computes.
# Usage: install_test.sh <build dir> <consumer sources> <work dir>
set -euo pipefail
build="$1" sources="$2" work="$3"
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for f in include/vexal.h include/vexal_names.h lib/pkgconfig/vexal.pc \
         lib/cmake/Vexal/VexalConfig.cmake bin/vexal; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

cmake -S "$sources" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log"
cmake --build "$work/cmake" >>"$work/cmake.log"
got="$("$work/cmake/consumer_cmake")"
[ "$got" = "1024 6 2 1 19" ] || { echo "find_package consumer printed: $got"; exit 1; }

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
cc -std=c11 -o "$work/consumer_c" "$sources/consumer.c" $(pkg-config --cflags --libs vexal)
got="$(LD_LIBRARY_PATH="$prefix/lib" "$work/consumer_c")"
[ "$got" = "-1 10 0 8" ] || { echo "pkg-config consumer printed: $got"; exit 1; }

# The installed command finds its library beside it.
got="$("$prefix/bin/vexal" "1+1")"
[ "$got" = "2" ] || { echo "installed vexal printed: $got"; exit 1; }
echo "installed and used: find_package, pkg-config, the command"
