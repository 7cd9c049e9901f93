#!/bin/bash
# End-to-end test of the self-update under Wine and Xvfb. The program is a build whose update
# server is 127.0.0.1 (ICMP echo to loopback only); its share \\127.0.0.1\share is a local
# folder mapped through the prefix's dosdevices/unc.
#
#   1. A package with a newer Nomiku.ex$ and Vexal.dll: the program ends with exit code 1, the
#      script waits for it, replaces both files (the program keeps its name Nomiku.exe), starts
#      the program again with the same parameters and deletes itself.
#   2. A package no newer than the installed files: the window starts normally.
#   3. The program below "C:\Program Files" with user account control on: the question appears
#      with its countdown, answers OK by itself, and the script runs elevated ("runas").
#   4. A package whose library is newer but which holds no program file: nothing is started, so
#      the installed program is never deleted.
#   5. A program folder whose name holds characters the command interpreter treats specially:
#      the script still replaces the files and restarts the program.
#   6. "EnableLUA" missing from the registry: the program starts normally without updating.
#
# Usage: update_e2e.sh <wine-run.sh> <program.exe> <Vexal.dll> <timeout.exe> <work folder>
set -uo pipefail
wine_run="$1"
program="$2"
library="$3"
timeout_tool="$4"
work="$5"

export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
mkdir -p "$work"
here="$(cd "$(dirname "$0")" && pwd)"
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

"$here/../../tools/wine-prefix-setup.sh" "$wine_run" || exit 1

# A private display.
# shellcheck source=../../tools/private_display.sh
source "$here/../../tools/private_display.sh"
start_private_display 1280x800 || exit 1
cleanup() {
  timeout 30 wineserver -k 2>/dev/null
  stop_private_display
}
trap cleanup EXIT

drive_c="$WINEPREFIX/drive_c"
install="$drive_c/NomikuE2E"
install_win='C:\NomikuE2E\Nomiku.exe'
install_pattern='NomikuE2E.Nomiku\.exe'
share="$work/share"
package="$share/!application/!latest/Nomiku_Metriva"

# The update share of server 127.0.0.1, and the "timeout" command Wine's cmd lacks.
mkdir -p "$WINEPREFIX/dosdevices/unc/127.0.0.1"
ln -sfn "$share" "$WINEPREFIX/dosdevices/unc/127.0.0.1/share"
for system in system32 syswow64; do
  [ -d "$drive_c/windows/$system" ] && cp "$timeout_tool" "$drive_c/windows/$system/timeout.exe"
done
scripts() { find "$drive_c/users" -iname '$$update*.bat' 2>/dev/null; }

# Installs the program with the given stamp, and a package whose files differ by a trailing
# marker (Windows ignores data after the image) with the other stamp.
prepare() {
  local installed_stamp="$1" package_stamp="$2"
  rm -rf "$install" "$share"
  mkdir -p "$install" "$package"
  cp "$program" "$install/Nomiku.exe"
  cp "$library" "$install/Vexal.dll"
  { cat "$program"; printf 'NOMIKU-E2E-PACKAGE'; } >"$package/Nomiku.ex\$"
  { cat "$library"; printf 'NOMIKU-E2E-PACKAGE'; } >"$package/Vexal.dll"
  touch -d "$installed_stamp" "$install/Nomiku.exe" "$install/Vexal.dll"
  touch -d "$package_stamp" "$package/Nomiku.ex\$" "$package/Vexal.dll"
  scripts | while read -r f; do rm -f "$f"; done
}

# wait_for <seconds> <command...>: polls until the command succeeds.
wait_for() {
  local limit="$1"
  shift
  for _ in $(seq $((limit * 4))); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

program_running() { pgrep -f "$install_pattern" >/dev/null; }
program_ended() { ! program_running; }
restarted_with_parameters() { pgrep -f "$install_pattern alpha beta" >/dev/null; }
installed_from_package() {
  cmp -s "$install/Nomiku.exe" "$package/Nomiku.ex\$" && cmp -s "$install/Vexal.dll" "$package/Vexal.dll"
}
no_scripts_left() { [ -z "$(scripts)" ]; }
main_window_shown() { xdotool search --onlyvisible --name '^Nomiku$' >/dev/null 2>&1; }
# Asks every Nomiku window to close, again every few seconds in case the program had not made
# its window yet. A program still running after 30 s is a failure; it is then ended by force so
# the cases after it start clean.
close_program() {
  local attempt
  for attempt in $(seq 10); do
    "$wine_run" taskkill /im Nomiku.exe >/dev/null 2>&1
    wait_for 3 program_ended && return 0
  done
  "$wine_run" taskkill /f /im Nomiku.exe >/dev/null 2>&1
  wait_for 10 program_ended
  return 1
}
# wait_for_exit <pid>: the exit code of a background start, or 124 when it has not ended in 2 min.
process_ended() { ! kill -0 "$1" 2>/dev/null; }
wait_for_exit() {
  if wait_for 120 process_ended "$1"; then
    wait "$1"
    return $?
  fi
  kill "$1" 2>/dev/null
  return 124
}
question_counting_down() {
  xdotool search --onlyvisible --name '^Information \(remain [0-9]+ sec\)$' >/dev/null 2>&1
}
set_enable_lua() {
  "$wine_run" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' \
    /v EnableLUA /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

set_enable_lua 0

echo "== 1: newer package"
prepare '2020-01-01 12:00' '2024-06-01 12:00'
timeout 120 "$wine_run" "$install_win" alpha beta
code=$?
[ "$code" -eq 1 ] || fail "exit code $code, expected 1 after starting the update"
wait_for 60 installed_from_package || fail "the installed files were not replaced"
[ -e "$install/Nomiku.ex\$" ] && fail "the program arrived under the package's name"
wait_for 60 restarted_with_parameters || fail "the program was not started again with 'alpha beta'"
wait_for 60 main_window_shown || fail "the restarted program shows no window"
close_program || fail "the restarted program did not end"
wait_for 30 no_scripts_left || fail "the update script did not delete itself: $(scripts)"

echo "== 2: package no newer than the installed files"
prepare '2024-06-01 12:00' '2024-06-01 11:59:40'
"$wine_run" "$install_win" &
wine_pid=$!
wait_for 60 main_window_shown || fail "the window did not open"
[ -n "$(scripts)" ] && fail "an update script was written: $(scripts)"
cmp -s "$program" "$install/Nomiku.exe" || fail "the installed program changed"
close_program || fail "the program did not end"
wait_for_exit "$wine_pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code, expected 0 after a normal run"

echo "== 3: protected folder with user account control on"
install="$drive_c/Program Files/NomikuE2E"
install_win='C:\Program Files\NomikuE2E\Nomiku.exe'
install_pattern='Program Files.NomikuE2E.Nomiku\.exe'
prepare '2020-01-01 12:00' '2024-06-01 12:00'
set_enable_lua 1
"$wine_run" "$install_win" &
wine_pid=$!
wait_for 60 question_counting_down || fail "no question with a countdown"
started=$SECONDS
wait_for_exit "$wine_pid"
code=$?
[ "$code" -eq 1 ] || fail "exit code $code, expected 1 after the elevated start"
[ $((SECONDS - started)) -ge 8 ] || fail "the question did not wait for its countdown"
wait_for 60 installed_from_package || fail "the protected installation was not replaced"
wait_for 60 program_running || fail "the program was not started again"
wait_for 60 main_window_shown || fail "the restarted program shows no window"
close_program || fail "the restarted program did not end"
wait_for 30 no_scripts_left || fail "the update script did not delete itself: $(scripts)"
set_enable_lua 0

echo "== 4: package without a program file"
install="$drive_c/NomikuE2E"
install_win='C:\NomikuE2E\Nomiku.exe'
install_pattern='NomikuE2E.Nomiku\.exe'
prepare '2020-01-01 12:00' '2024-06-01 12:00'
rm -f "$package/Nomiku.ex\$"
"$wine_run" "$install_win" &
wine_pid=$!
wait_for 60 main_window_shown || fail "the window did not open"
[ -n "$(scripts)" ] && fail "an update script was written: $(scripts)"
cmp -s "$program" "$install/Nomiku.exe" || fail "the installed program changed"
close_program || fail "the program did not end"
wait_for_exit "$wine_pid"

echo "== 5: folder name with %, &, ^, (, ) and !"
install="$drive_c/R&D (50%) ^x!/NomikuE2E"
install_win='C:\R&D (50%) ^x!\NomikuE2E\Nomiku.exe'
prepare '2020-01-01 12:00' '2024-06-01 12:00'
timeout 120 "$wine_run" "$install_win" alpha beta
code=$?
[ "$code" -eq 1 ] || fail "exit code $code, expected 1 after starting the update"
wait_for 60 installed_from_package || fail "the installed files were not replaced"
wait_for 60 restarted_with_parameters || fail "the program was not started again with 'alpha beta'"
wait_for 60 main_window_shown || fail "the restarted program shows no window"
close_program || fail "the restarted program did not end"
wait_for 30 no_scripts_left || fail "the update script did not delete itself: $(scripts)"

echo "== 6: \"EnableLUA\" missing"
install="$drive_c/NomikuE2E"
install_win='C:\NomikuE2E\Nomiku.exe'
prepare '2020-01-01 12:00' '2024-06-01 12:00'
"$wine_run" reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' \
  /v EnableLUA /f >/dev/null 2>&1
"$wine_run" "$install_win" &
wine_pid=$!
wait_for 60 main_window_shown || fail "the window did not open"
[ -n "$(scripts)" ] && fail "an update script was left: $(scripts)"
cmp -s "$program" "$install/Nomiku.exe" || fail "the installed program changed"
close_program || fail "the program did not end"
wait_for_exit "$wine_pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code, expected 0 after a normal run"
set_enable_lua 0

[ "$status" -eq 0 ] && echo "PASSED"
exit $status
