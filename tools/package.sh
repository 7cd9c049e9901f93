#!/bin/bash
# Builds the release configuration of the 32-bit Windows build (optimised, then stripped, with
# the debug information kept apart) and writes into dist/:
#   Nomiku-<version>-setup.exe   installer (for all users or, /CURRENTUSER, the current user;
#                                /S installs silently)
#   Nomiku-<version>.msi         MSI package (for all users; msiexec /i ... /qn)
#   Nomiku-<version>-win32.zip   portable archive: Nomiku.exe, Vexal.dll, Nomiku.txt, Licenses.txt
#   Nomiku-<version>-win32/      the same files unpacked (for tools/publish-update.sh)
#   Nomiku-<version>-debug/      debug information of both binaries, for crash analysis
#
#   bash tools/package.sh [cmake options...]
#
# Options go to CMake, for example a site's update server:
#   bash tools/package.sh -DNOMIKU_UPDATE_PRIMARY_SERVER=192.168.10.5
# With a code-signing certificate configured, both binaries, the uninstaller, the installer and
# the MSI package are signed with osslsigncode and their signatures verified (tools/sign-file.sh;
# set NOMIKU_SIGN_TIMESTAMP too, or the signatures turn invalid when the certificate expires):
#   NOMIKU_SIGN_CERT=cert.pem NOMIKU_SIGN_KEY=key.pem bash tools/package.sh ...
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build="${NOMIKU_RELEASE_BUILD_DIR:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOMIKU_SUBDIRS="engine;common;winui;app;update" \
  -DNOMIKU_BENCH=OFF "$@" >/dev/null
cmake --build "$build" --target nomiku_app vexal -j 2
bash tools/make-dist.sh "$build" dist
