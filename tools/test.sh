#!/bin/bash
# Builds everything and runs every test:
#   native build (Linux): the engine and the portable core, their tests;
#   the same tests under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer;
#   the engine's thread test under ThreadSanitizer;
#   a short run of the engine's fuzz target (when clang is present);
#   win32 build (32-bit Windows, x87): Vexal.dll, Nomiku.exe and their tests under Wine and Xvfb.
# Where the kernel cannot run 32-bit programs, 32-bit Wine runs through QEMU's emulator, which
# is slow: the 32-bit run then takes the x87-dependent tests and a smoke test of the window,
# and a 64-bit Windows build of the same sources runs every Windows test under 64-bit Wine.
# Run as root on Debian 12: bash tools/test.sh
set -uo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
bash tools/setup.sh || exit 1

jobs="$(nproc)"
passed=0
failed=0
failures=()

stage() { printf '\n==== %s ====\n' "$*"; }

# run_ctest <build dir> <label> [ctest options...]: runs CTest and adds up its summary.
run_ctest() {
  local dir="$1" label="$2"
  shift 2
  local log="$dir/ctest-$label.log"
  (cd "$dir" && ctest --output-on-failure "$@") 2>&1 | tee "$log"
  local summary
  summary="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)"
  if [ -z "$summary" ]; then
    if grep -q 'No tests were found' "$log"; then return 0; fi
    failed=$((failed + 1))
    failures+=("$label: no test summary")
    return 1
  fi
  local f total
  f="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")"
  total="$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")"
  passed=$((passed + total - f))
  failed=$((failed + f))
  [ "$f" -eq 0 ] || failures+=("$label: $f failed")
}

# build <dir> <label> <cmake options...>
build() {
  local dir="$1" label="$2"
  shift 2
  if ! cmake -S "$root" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 ||
     ! cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1; then
    cat "$dir.configure.log" "$dir.build.log" 2>/dev/null | tail -60
    failed=$((failed + 1))
    failures+=("$label: build failed")
    return 1
  fi
}

mkdir -p build

emulated32=0
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then emulated32=1; fi

# Windows builds compile while the Wine prefixes are created in the background.
stage "Win32 build (i686, x87)"
win32_ok=1
build build/win32 win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake || win32_ok=0
if [ "$win32_ok" = 1 ]; then
  bash tools/wine-prefix-setup.sh build/win32/wine-run.sh >build/win32-prefix.log 2>&1 &
  prefix32_pid=$!
fi

if [ "$emulated32" = 1 ]; then
  stage "Win64 build (for the window tests under 64-bit Wine)"
  win64_ok=1
  build build/win64 win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake || win64_ok=0
  if [ "$win64_ok" = 1 ]; then
    bash tools/wine-prefix-setup.sh build/win64/wine-run.sh >build/win64-prefix.log 2>&1 &
    prefix64_pid=$!
  fi
fi

stage "Native build and tests"
if build build/native native -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  run_ctest build/native native -j "$jobs"
fi

stage "Native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
if build build/asan asan -DCMAKE_BUILD_TYPE=Debug -DNOMIKU_SANITIZE=ON -DNOMIKU_BENCH=OFF; then
  ASAN_OPTIONS=detect_leaks=1 run_ctest build/asan asan -j "$jobs"
fi

stage "Engine threads under ThreadSanitizer"
if build build/tsan tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOMIKU_TSAN=ON -DNOMIKU_BENCH=OFF \
     "-DNOMIKU_SUBDIRS=engine;common;tests" "-DNOMIKU_TEST_SUBDIRS=engine"; then
  TSAN_OPTIONS=halt_on_error=1 run_ctest build/tsan tsan -j "$jobs" -R 'EngineThreadTest|DiagnosticTest'
fi

if command -v clang++ >/dev/null; then
  stage "Fuzz smoke run of the engine (30 s)"
  if CC=clang CXX=clang++ build build/fuzz fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DNOMIKU_FUZZ=ON -DNOMIKU_SANITIZE=ON -DNOMIKU_BENCH=OFF \
       -DNOMIKU_SUBDIRS="engine;fuzz"; then
    corpus=build/fuzz/corpus
    mkdir -p "$corpus"
    i=0
    while IFS= read -r line; do
      printf '%s' "$line" | iconv -f UTF-8 -t UTF-16LE >"$corpus/seed-$i" 2>/dev/null
      i=$((i + 1))
    done <tests/engine/golden_seed.txt
    if build/fuzz/fuzz/vexal_fuzz -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
         -print_final_stats=1 "$corpus" >build/fuzz/fuzz.log 2>&1; then
      tail -3 build/fuzz/fuzz.log
      passed=$((passed + 1))
    else
      tail -40 build/fuzz/fuzz.log
      failed=$((failed + 1))
      failures+=("fuzz: finding")
    fi
  fi
fi

# A virtual display for the window tests.
# shellcheck source=private_display.sh
source tools/private_display.sh
if start_private_display 1280x800; then
  trap stop_private_display EXIT
else
  failed=$((failed + 1))
  failures+=("no virtual display")
fi

if [ "$win32_ok" = 1 ]; then
  wait "$prefix32_pid"
  if [ "$emulated32" = 1 ]; then
    # Emulated 32-bit programs start slowly (minutes each): the 32-bit run takes the tests
    # whose results depend on the x87 unit (the engine's bit-identical results, the number
    # texts, the INI store) and a short drive of the real 32-bit Nomiku.exe; the 64-bit
    # build runs every Windows test below.
    stage "Win32 tests under 32-bit Wine (emulated): engine, core, settings, window smoke test"
    run_ctest build/win32 win32 -j "$jobs" --timeout 2400 \
      -R '^(engine_tests|core_test|settings_test|nomiku_smoke)$'
  else
    stage "Win32 tests under 32-bit Wine"
    run_ctest build/win32 win32 -j "$jobs" --timeout 1800 -LE smoke
  fi
fi

if [ "$emulated32" = 1 ] && [ "${win64_ok:-0}" = 1 ]; then
  wait "$prefix64_pid"
  # Every Windows test, the engine's golden file against the 64-bit Vexal.dll included: a
  # result that differed between the builds could not hide behind the 64-bit window tests.
  stage "Windows tests of the 64-bit build under 64-bit Wine"
  run_ctest build/win64 win64 -j "$jobs" --timeout 900 -LE smoke
fi

stage "Summary"
for f in "${failures[@]}"; do echo "FAILED: $f"; done
echo "Total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
