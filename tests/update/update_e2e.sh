#!/bin/bash
# End-to-end test of the self-update under Wine and Xvfb. The program is a build whose update
# server is 127.0.0.1 (ICMP echo to loopback only); its share \\127.0.0.1\share is a local
# folder mapped through the prefix's dosdevices/unc.
#
# Each case is a function case_<NN>_<what it checks>, described beside it. A case makes its own
# state (installation, package, registry, helpers in the prefix), so that it passes alone, in any
# order and after any other case; a case that starts from another one's result (9 from the
# failed attempt of 8, 28 from the refusal of 27) takes the same steps through a shared helper.
# A run takes the cases named on its command line (all of them, in order, without names) one
# after another in a folder, Wine prefix, display and share of its own, so that runs side by side
# never see each other: the prefix is a copy of a template prefix made once (by the fixture test
# update_e2e.setup under CTest, else by the first run that finds none). CTest runs each case
# as a test of its own, update_e2e.<NN>_<name>, from the names --list prints.
#
# Every package is signed with the test site's key (made for the build folder), whose public key
# the program carries.
#
# Usage: update_e2e.sh --list
#          prints the names of the cases, one a line.
#        update_e2e.sh --setup <the arguments below, without cases>
#          makes the template prefix <work folder>/template (kept while Wine's version is the
#          same).
#        update_e2e.sh <wine-run.sh> <program.exe> <library.dll> <work folder> <hold_file.exe>
#                      <staging_window.exe> <site key (PEM)> <hold_mutex.exe>
#                      <parent_process.exe> [case...]
#          runs the cases (each given by its name or its number, e.g. 05) in the run folder
#          <work folder>/<case name> for one case, <work folder>/run for more; the folder is
#          removed when every case passed.
# shellcheck disable=SC2317  # the cases and their helpers are called by name or through others
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tools="$(cd "$here/../../tools" && pwd)"
# shellcheck source=../../tools/product-names.sh
source "$tools/product-names.sh"
# shellcheck source=../wine_e2e_session.sh
source "$here/../wine_e2e_session.sh"
# shellcheck source=../e2e_cases.sh
source "$here/../e2e_cases.sh"

# ---- The run: template prefix, run folder, display, share -------------------------------------

# clear_run_folder: removes what an earlier run in the same folder left, also one stopped by
# force: its Wine programs, a stalling file system in the share, append-only staging folders.
clear_run_folder() {
  [ -d "$work" ] || return 0
  if [ -f "$work/prefix/system.reg" ]; then
    WINEPREFIX="$work/prefix" timeout 30 wineserver -k 2>/dev/null
  fi
  local mount="$work/share/!application/!latest/$NOMIKU_UPDATE_PACKAGE_FOLDER"
  if mountpoint -q "$mount" 2>/dev/null; then fusermount3 -u -z "$mount"; fi
  # shellcheck disable=SC2016  # the $ signs are the literal ones of the staging names
  find "$work/prefix/drive_c/users" -maxdepth 3 -type d -name '$$update*' -exec chattr -a {} + \
    2>/dev/null
  rm -rf "$work"
}

# begin_run <case...>: the set-up shared by the cases of a run: the run folder, its prefix (a
# copy of the template), the private display, the update share of server 127.0.0.1 and the
# prefix's folders the cases use.
begin_run() {
  if [ "$#" -eq 1 ]; then work="$work_root/$1"; else work="$work_root/run"; fi
  make_template "$wine_run" "$work_root/template" ||
    { echo "cannot make the template prefix in $work_root/template" >&2; return 1; }
  clear_run_folder
  mkdir -p "$work" || return 1
  copy_template "$work_root/template" "$work/prefix" || return 1
  begin_wine_e2e "$wine_run" "$work" || return 1
  trap end_update_e2e EXIT

  drive_c="$WINEPREFIX/drive_c"
  share="$work/share"
  share_link="$WINEPREFIX/dosdevices/unc/127.0.0.1/share"
  mkdir -p "$WINEPREFIX/dosdevices/unc/127.0.0.1"
  # A stand-in "timeout" in the prefix would hide a script that relies on it.
  rm -f "$drive_c/windows/system32/timeout.exe" "$drive_c/windows/syswow64/timeout.exe"
  odd_temp="$drive_c/tmp&x"
  plus_temp="$drive_c/tmp+x"
  percent_temp="$drive_c/tmp%x"
  temp_dir="$drive_c/users/$(id -un)/Temp"
  # Where the installation's script marker lives, for every user of it.
  shared_dir="$drive_c/ProgramData/$NOMIKU_MAKER/Nomiku"
  stall_release="$work/stall-release"
  stall_fs="$work/stall_fs"
  held_folders=()
  stall_mounts=()
}

end_update_e2e() {
  stop_watching_temp_folder
  release_held_folders
  release_stalls
  end_wine_e2e
  # A run folder is kept for a look at what failed only.
  if [ "${run_passed:-0}" = 1 ]; then rm -rf "$work"; fi
}

# use_installation <Windows folder> <pattern of the folder's end>: the installation a case uses:
# install (the folder in the prefix), install_win (the program's Windows path) and
# install_pattern (how own_process finds the running program).
use_installation() {
  local folder="${1#[Cc]:\\}"
  install="$drive_c/${folder//\\//}"
  install_win="$1\\$NOMIKU_PROGRAM_FILE"
  install_pattern="$2.${NOMIKU_PROGRAM_FILE//./\\.}"
}

# begin_case: what every case starts from: the installation C:\NomikuE2E, the package folder
# of the share, the share reachable, user account control off.
begin_case() {
  use_installation 'C:\NomikuE2E' NomikuE2E
  package="$share/!application/!latest/$NOMIKU_UPDATE_PACKAGE_FOLDER"
  ln -sfn "$share" "$share_link"
  set_enable_lua 0
}

# end_case: lets go what a case may still hold: the watch of the temporary folder, append-only
# folders, stalling file systems.
end_case() {
  stop_watching_temp_folder
  release_held_folders
  release_stalls
}

# ---- Helpers of the cases ---------------------------------------------------------------------

# Folders made append-only by a case (nothing in them can be deleted), set back in any case.
release_held_folders() {
  local folder
  for folder in "${held_folders[@]}"; do chattr -a "$folder" 2>/dev/null; done
  held_folders=()
}
# Stalling file systems mounted by a case; release_stalls lets their reads go on and unmounts
# them.
release_stalls() {
  local mount
  touch "$stall_release"
  for mount in "${stall_mounts[@]}"; do
    wait_for 10 fusermount3 -u "$mount" 2>/dev/null || fusermount3 -u -z "$mount" ||
      echo "cannot unmount $mount" >&2
  done
  stall_mounts=()
}

temp_folders() {
  echo "$drive_c/users"
  for folder in "$odd_temp" "$plus_temp" "$percent_temp"; do [ -d "$folder" ] && echo "$folder"; done
  return 0
}
# shellcheck disable=SC2016  # the $ signs are the literal ones of the staging names
scripts() { temp_folders | xargs -d '\n' -I{} find {} -iname '$$update*.bat' 2>/dev/null; }
# Staging folders and attempt records of the update check.
# shellcheck disable=SC2016  # the $ signs are the literal ones of the staging names
update_leftovers() { temp_folders | xargs -d '\n' -I{} find {} -iname '$$update*' 2>/dev/null; }
# shellcheck disable=SC2016  # the $ signs are the literal ones of the staging names
staging_folders() { temp_folders | xargs -d '\n' -I{} find {} -type d -iname '$$update*' 2>/dev/null; }

# can_hold_folders: whether "chattr +a" works in the temporary folder.
can_hold_folders() {
  local probe="$temp_dir/e2e-append-only-probe"
  mkdir -p "$probe" || return 1
  chattr +a "$probe" 2>/dev/null || { rmdir "$probe"; return 1; }
  chattr -a "$probe" && rmdir "$probe"
}
# watch_temp_folder: reports what is created in the temporary folder from now on, for
# hold_next_staging_folder; stop_watching_temp_folder ends it.
watch_temp_folder() {
  local line
  coproc TEMP_WATCH { exec inotifywait -m -e create --format '%e %f' "$temp_dir" 2>&1; }
  while read -r -t 10 line <&"${TEMP_WATCH[0]}"; do
    [ "$line" = "Watches established." ] && return 0
  done
  stop_watching_temp_folder
  return 1
}
stop_watching_temp_folder() {
  [ -n "${TEMP_WATCH_PID:-}" ] || return 0
  kill "$TEMP_WATCH_PID" 2>/dev/null
  wait "$TEMP_WATCH_PID" 2>/dev/null
  unset TEMP_WATCH_PID
}
# hold_next_staging_folder: makes the next staging folder append-only as soon as it appears;
# its path in $held.
hold_next_staging_folder() {
  local event name
  while read -r -t 60 event name <&"${TEMP_WATCH[0]}"; do
    # shellcheck disable=SC2016  # the $ signs are the literal ones of the staging names
    case "$event $name" in
      'CREATE,ISDIR $$update'*)
        held="$temp_dir/$name"
        chattr +a "$held" || return 1
        held_folders+=("$held")
        return 0
        ;;
    esac
  done
  return 1
}

# Installs the program with the given stamp, and a package whose files differ by a trailing
# marker (Windows ignores data after the image) with the other stamp.
prepare() {
  local installed_stamp="$1" package_stamp="$2"
  rm -rf "$install" "$share"
  mkdir -p "$install" "$package"
  cp "$program" "$install/$NOMIKU_PROGRAM_FILE"
  cp "$library" "$install/$NOMIKU_LIBRARY_FILE"
  { cat "$program"; printf 'NOMIKU-E2E-PACKAGE'; } >"$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
  { cat "$library"; printf 'NOMIKU-E2E-PACKAGE'; } >"$package/$NOMIKU_LIBRARY_FILE"
  touch -d "$installed_stamp" "$install/$NOMIKU_PROGRAM_FILE" "$install/$NOMIKU_LIBRARY_FILE"
  touch -d "$package_stamp" "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" \
    "$package/$NOMIKU_LIBRARY_FILE"
  sign_package
  update_leftovers | while read -r f; do rm -rf "$f"; done
  # The script markers of earlier cases (and runs): a case reads only its own.
  # shellcheck disable=SC2016  # the $ signs are the literal ones of the markers' names
  find "$shared_dir" -maxdepth 1 -name '$$updateAttempt*' -delete 2>/dev/null || true
}
# full_version <file>: "a.b.c.d" of its FILEVERSION.
full_version() { python3 "$tools/pe-version-info.py" "$1" | sed -n 's/^version //p' | head -n1; }
# sign_package [--key <PEM>] [--rollback-of <version>]: the package's signed manifest, for the
# files it holds, with the version of its program (or of the installed one).
sign_package() {
  local key="$site_key" mark=() names=() name version
  while [ $# -gt 0 ]; do
    case "$1" in
      --key) key="$2"; shift 2 ;;
      --rollback-of) mark=(--rollback-of "$2"); shift 2 ;;
    esac
  done
  for name in "$NOMIKU_LIBRARY_FILE" "$NOMIKU_GUIDE_FILE" "$NOMIKU_PACKAGE_PROGRAM_FILE"; do
    if [ -f "$package/$name" ]; then names+=("$name"); fi
  done
  version="$(full_version "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" 2>/dev/null)"
  [ -n "$version" ] || version="$(full_version "$program")"
  bash "$tools/sign-manifest.sh" --key "$key" "${mark[@]}" "$package" "$version" "${names[@]}" \
    >"$package/$NOMIKU_MANIFEST_FILE"
}

program_running() { own_process "$install_pattern"; }
restarted_with_parameters() { own_process "$install_pattern alpha beta"; }
installed_from_package() {
  cmp -s "$install/$NOMIKU_PROGRAM_FILE" "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" &&
    cmp -s "$install/$NOMIKU_LIBRARY_FILE" "$package/$NOMIKU_LIBRARY_FILE"
}
no_scripts_left() { [ -z "$(scripts)" ] && [ -z "$(staging_folders)" ]; }
script_running() { own_process 'update[0-9A-Fa-f]*\.bat'; }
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
warning_shown() { xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1; }
# answer_warning: waits up to 60 s for the program's "Warning" message and answers it; false
# when none came.
answer_warning() {
  wait_for 60 warning_shown || return 1
  xdotool key --window "$(xdotool search --onlyvisible --name '^Warning$' | head -1)" Return
  return 0
}
error_shown() { xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; }
set_enable_lua() {
  "$wine_run" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' \
    /v EnableLUA /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# update_and_restart <case>: starts the installed program with "alpha beta" and expects the whole
# update: exit code 1, files replaced, restarted with its parameters, window, nothing left.
update_and_restart() {
  timeout 120 "$wine_run" "$install_win" alpha beta
  code=$?
  [ "$code" -eq 1 ] || fail "$1: exit code $code, expected 1 after starting the update"
  wait_for 60 installed_from_package || fail "$1: the installed files were not replaced"
  wait_for 60 restarted_with_parameters || fail "$1: the program was not started again"
  wait_for 60 main_window_shown || fail "$1: the restarted program shows no window"
  close_program || fail "$1: the restarted program did not end"
  wait_for 30 no_scripts_left || fail "$1: script or staging folder left: $(scripts) $(staging_folders)"
}
# untouched <case>: the installed program and library are the ones installed, and no update
# script was written.
untouched() {
  cmp -s "$program" "$install/$NOMIKU_PROGRAM_FILE" || fail "$1: the installed program changed"
  cmp -s "$library" "$install/$NOMIKU_LIBRARY_FILE" || fail "$1: the installed library changed"
  [ -z "$(scripts)" ] || fail "$1: an update script was written: $(scripts)"
}
# opens_without_update <case>: the program opens its window, writes no script, changes nothing
# and ends with exit code 0.
opens_without_update() {
  "$wine_run" "$install_win" &
  wine_pid=$!
  wait_for 60 main_window_shown || fail "$1: the window did not open"
  untouched "$1"
  close_program || fail "$1: the program did not end"
  wait_for_exit "$wine_pid"
  code=$?
  [ "$code" -eq 0 ] || fail "$1: exit code $code, expected 0 after a normal run"
}

# with_temp <Linux folder> <Windows folder> <command...>: runs the command with TEMP and TMP
# set to that folder; both are set back afterwards.
with_temp() {
  local name saved folder="$1" win="$2"
  shift 2
  mkdir -p "$folder"
  saved="$("$wine_run" reg query 'HKCU\Environment' /v TEMP 2>/dev/null |
    sed -n 's/.*TEMP[[:space:]]*REG_[A-Z_]*[[:space:]]*//p' | tr -d '\r')"
  [ -n "$saved" ] || saved='C:\users\root\Temp'
  for name in TEMP TMP; do
    "$wine_run" reg add 'HKCU\Environment' /v "$name" /d "$win" /f >/dev/null 2>&1
  done
  "$@"
  for name in TEMP TMP; do
    "$wine_run" reg add 'HKCU\Environment' /v "$name" /d "$saved" /f >/dev/null 2>&1
  done
}
# update_with_temp <case> <Linux folder> <Windows folder>: the whole update with TEMP and TMP
# set to that folder; both are set back afterwards.
update_with_temp() { with_temp "$2" "$3" prepared_update "$1"; }
prepared_update() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  update_and_restart "$1"
}

# attempt_reason: the reason the last attempt's record gives.
attempt_reason() {
  # shellcheck disable=SC2016  # the $ signs are the literal ones of the records' names
  temp_folders | xargs -d '\n' -I{} find {} -iname '$$updateAttempt*.txt' 2>/dev/null |
    xargs -d '\n' -r sed -n 's/^reason //p' | tr -d '\r' | head -n1
}
# refused_for <case> <reason>: the window opens, nothing changes, and the attempt is recorded
# with that reason.
refused_for() {
  opens_without_update "$1"
  [ "$(attempt_reason)" = "$2" ] || fail "$1: recorded reason \"$(attempt_reason)\", expected $2"
}
# told_and_opens <case> <reason>: the start says once that the update cannot be installed, then
# opens its window, having copied nothing; the next start opens at once.
told_and_opens() {
  "$wine_run" "$install_win" &
  wine_pid=$!
  local copied=0
  while ! warning_shown && ! main_window_shown && ! process_ended "$wine_pid"; do
    [ -n "$(staging_folders)" ] && copied=1
    sleep 0.05
  done
  [ "$copied" -eq 0 ] || fail "$1: the package was copied before the update was refused"
  answer_warning || fail "$1: the user was not told why there is no update"
  wait_for 60 main_window_shown || fail "$1: the window did not open"
  untouched "$1"
  [ "$(attempt_reason)" = "$2" ] || fail "$1: recorded reason \"$(attempt_reason)\", expected $2"
  close_program || fail "$1: the program did not end"
  wait_for_exit "$wine_pid"
  opens_without_update "$1, next start"
}

# set_version <file> <a.b.c.d>: changes FILEVERSION in the version resource of a binary.
set_version() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, text = sys.argv[1], sys.argv[2]
a, b, c, d = (int(part) for part in text.split('.'))
data = bytearray(open(path, 'rb').read())
at = data.find(struct.pack("<II", 0xFEEF04BD, 0x00010000))
assert at > 0
data[at + 8:at + 16] = struct.pack('<II', (a << 16) | b, (c << 16) | d)
open(path, 'wb').write(bytes(data))
PY
}
# set_library_version <file> <low word>: changes the build part of FILEVERSION in the version
# resource of a binary.
set_library_version() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, low = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, 'rb').read())
# The fixed version information: its signature followed by its structure version (the code
# may hold the signature's number too).
at = data.find(struct.pack("<II", 0xFEEF04BD, 0x00010000))
assert at > 0
data[at + 12:at + 16] = struct.pack('<I', low)
open(path, 'wb').write(bytes(data))
PY
}
# file_version <file>: "a.b.c" of the FILEVERSION in the version resource.
file_version() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
# The fixed version information: its signature followed by its structure version (the code
# may hold the signature's number too).
at = data.find(struct.pack("<II", 0xFEEF04BD, 0x00010000))
ms, ls = struct.unpack('<II', data[at + 8:at + 16])
print('%d.%d.%d' % (ms >> 16, ms & 0xFFFF, ls >> 16))
PY
}

# ---- The cases --------------------------------------------------------------------------------

# 1. A package with a newer program and library: the program ends with exit code 1, the script
#    waits for it, replaces both files (the program keeps its name, not the package's), starts
#    the program again with the same parameters and deletes itself.
case_01_newer_package() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  update_and_restart "newer package"
  [ -e "$install/$NOMIKU_PACKAGE_PROGRAM_FILE" ] && fail "the program arrived under the package's name"
}

# 2. A package no newer than the installed files: the window starts normally.
case_02_package_no_newer() {
  prepare '2024-06-01 12:00' '2024-06-01 11:59:40'
  opens_without_update "package no newer"
}

# 3. The program below "C:\Program Files" with user account control on: the question appears
#    with its countdown, answers OK by itself, and the script runs elevated ("runas"); the
#    program is started again by the user's own restart script (not by the elevated
#    interpreter), and no script runs any more while it does.
case_03_protected_folder_elevated() {
  use_installation 'C:\Program Files\NomikuE2E' 'Program Files.NomikuE2E'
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
  # The program was started again by the user's own restart script, which the program had
  # started before it ended (with the user's rights), not by the elevated interpreter, and
  # nothing elevated is left running (the user's restart script waits for the program).
  # shellcheck disable=SC2016  # the $ signs are the literal ones of the staging names
  marker="$(find "$shared_dir" -maxdepth 1 -name '$$updateAttempt*.run' | head -n1)"
  read -r elevated_id _ restarter_id _ < <(tr -d '\r' <"$marker")
  cp "$parent_process" "$drive_c/parent_process.exe"
  parent="$("$wine_run" 'C:\parent_process.exe' "$NOMIKU_PROGRAM_FILE" | tr -d '\r' | head -n1 |
    cut -d' ' -f2)"
  if ! { [ -n "$parent" ] && [ "$parent" = "$restarter_id" ] && [ "$parent" != "$elevated_id" ]; }; then
    fail "3: the program was started again by process \"$parent\", not by the user's restart script \"$restarter_id\" (the elevated one was \"$elevated_id\")"
  fi
  # shellcheck disable=SC2016  # a pgrep pattern: \$ matches the literal $ of the script's name
  own_process 'NomikuE2E.\$\$update[0-9A-F]*\.bat' && fail "3: the elevated script still runs"
  close_program || fail "the restarted program did not end"
  wait_for 30 no_scripts_left || fail "the update script did not delete itself: $(scripts)"
}

# 4. A package whose library is newer but which holds no program file: nothing is started, so
#    the installed program is never deleted.
case_04_package_without_program() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  rm -f "$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
  opens_without_update "package without a program file"
}

# 5. A program folder whose name holds characters the command interpreter treats specially
#    (%, &, ^, (, ) and !): the script still replaces the files and restarts the program.
case_05_interpreter_characters_in_folder() {
  use_installation 'C:\R&D (50%) ^x!\NomikuE2E' NomikuE2E
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  update_and_restart "interpreter characters"
}

# 6. "EnableLUA" missing from the registry: the program starts normally without updating.
case_06_enable_lua_missing() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  "$wine_run" reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' \
    /v EnableLUA /f >/dev/null 2>&1
  opens_without_update "EnableLUA missing"
  set_enable_lua 0
}

# 7. A program folder whose name holds ",", ";" and "=", with files of the names the command
#    interpreter would split it into beside it: the update completes, the neighbours stay.
case_07_comma_semicolon_equals_in_folder() {
  mkdir -p "$drive_c/E2E"
  echo neighbour >"$drive_c/E2E/v1"
  mkdir -p "$drive_c/E2E/2"
  echo neighbour >"$drive_c/E2E/2/$NOMIKU_PROGRAM_FILE"
  use_installation 'C:\E2E\v1,2;3=4' 'E2E.v1,2;3=4'
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  update_and_restart "7"
  [ "$(cat "$drive_c/E2E/v1" 2>/dev/null)" = neighbour ] || fail "7: the file C:\E2E\v1 was touched"
  [ "$(cat "$drive_c/E2E/2/$NOMIKU_PROGRAM_FILE" 2>/dev/null)" = neighbour ] ||
    fail "7: the file C:\\E2E\\2\\$NOMIKU_PROGRAM_FILE was touched"
}

# held_library_attempt <case>: the steps of case 8, checked under the given case's name. They
# leave the record of the failed attempt that case 9 starts from.
held_library_attempt() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  # Another program holds the library open without sharing its deletion, for 90 s.
  cp "$hold_file" "$drive_c/hold_file.exe"
  "$wine_run" 'C:\hold_file.exe' "${install_win%\\*}\\$NOMIKU_LIBRARY_FILE" 90 &
  holder_pid=$!
  sleep 3
  timeout 120 "$wine_run" "$install_win" alpha beta
  code=$?
  [ "$code" -eq 1 ] || fail "$1: exit code $code, expected 1 after starting the update"
  # The replacement fails at the library: nothing is replaced, the old program starts again,
  # says once why the update failed, and opens its window.
  wait_for 100 restarted_with_parameters || fail "$1: the program was not started again"
  answer_warning || fail "$1: the restarted program did not say that the update failed"
  wait_for 60 main_window_shown || fail "$1: the restarted program shows no window"
  # shellcheck disable=SC2016  # eval expands it at each try
  wait_for 10 eval '[ -z "$(staging_folders)" ]' || fail "$1: staging folder left: $(staging_folders)"
  cmp -s "$program" "$install/$NOMIKU_PROGRAM_FILE" || fail "$1: the installed program changed"
  cmp -s "$library" "$install/$NOMIKU_LIBRARY_FILE" || fail "$1: the installed library changed"
  [ -z "$(find "$install" -name '*$$*')" ] || fail "$1: files left beside the program: $(ls "$install")"
  close_program || fail "$1: the restarted program did not end"
  wait_for 30 no_scripts_left || fail "$1: script left: $(scripts)"
  script_running && fail "$1: an update script is still running"
  "$wine_run" taskkill /f /im hold_file.exe >/dev/null 2>&1
  kill "$holder_pid" 2>/dev/null
  wait "$holder_pid" 2>/dev/null
  opens_without_update "$1, next start"
}

# 8. A library held open by another program, so that it cannot be renamed: the script puts the
#    program it had already swapped back, restarts the old program, which then opens its
#    window instead of trying again. (The failed update is told once, in Japanese, by the
#    restarted program.)
case_08_library_held_open() { held_library_attempt "8"; }

# 9. The package changed after the failed attempt of 8: the update is tried again and
#    completes.
case_09_package_changed_after_failed_attempt() {
  held_library_attempt "9, the failed attempt as in 8"
  touch -d '2024-07-01 12:00' "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" \
    "$package/$NOMIKU_LIBRARY_FILE"
  update_and_restart "9"
}

# 10. The share removed as soon as the program has ended: the files come from the program's
#     own copy of the package, so the installation is complete and the program opens.
case_10_share_removed_after_exit() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  timeout 120 "$wine_run" "$install_win" alpha beta
  code=$?
  rm -f "$share_link"
  [ "$code" -eq 1 ] || fail "10: exit code $code, expected 1 after starting the update"
  wait_for 60 installed_from_package || fail "10: the installed files were not replaced"
  wait_for 60 main_window_shown || fail "10: the restarted program shows no window"
  close_program || fail "10: the restarted program did not end"
  wait_for 30 no_scripts_left || fail "10: script or staging folder left: $(scripts) $(staging_folders)"
  ln -sfn "$share" "$share_link"
}

# 11. A temporary folder whose path holds "&": the update completes.
case_11_temp_with_ampersand() { update_with_temp "11" "$odd_temp" 'C:\tmp&x'; }

# 12. A program folder named outside the console code page: no update, the program opens.
case_12_folder_outside_code_page() {
  use_installation 'C:\E2E\日本' 'E2E.*'
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  opens_without_update "12"
  [ -z "$(staging_folders)" ] || fail "12: staging folder left: $(staging_folders)"
}

# 13. A program folder without the library, started from a current folder that holds one: the
#     library is not loaded from there; the missing-library message, exit code 2.
case_13_library_only_in_current_folder() {
  prepare '2024-06-01 12:00' '2020-01-01 12:00'
  rm -f "$install/$NOMIKU_LIBRARY_FILE"
  mkdir -p "$drive_c/Planted"
  cp "$library" "$drive_c/Planted/$NOMIKU_LIBRARY_FILE"
  (cd "$drive_c/Planted" && exec "$wine_run" "$install_win") &
  wine_pid=$!
  if wait_for 60 error_shown; then
    main_window_shown && fail "13: the main window opened"
    xdotool key --window "$(xdotool search --onlyvisible --name '^Error$' | head -1)" Return
  else
    fail "13: no missing-library message"
  fi
  wait_for_exit "$wine_pid"
  code=$?
  [ "$code" -eq 2 ] || fail "13: exit code $code, expected 2 without the library"
  program_ended || "$wine_run" taskkill /f /im "$NOMIKU_PROGRAM_FILE" >/dev/null 2>&1
}

# 14. A package in the "x86" sub-folder of the package folder: the update completes from there.
case_14_package_in_x86_folder() {
  package="$share/!application/!latest/$NOMIKU_UPDATE_PACKAGE_FOLDER/x86"
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  update_and_restart "14"
}

# 15. The program folder C:\C++\Nomiku: the update completes.
case_15_program_folder_cpp() {
  use_installation 'C:\C++\Nomiku' 'C\+\+.Nomiku'
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  update_and_restart "15"
}

# 16. A temporary folder whose path holds "+": the update completes.
case_16_temp_with_plus() { update_with_temp "16" "$plus_temp" 'C:\tmp+x'; }

# 17. A truncated program in the package: no update, the window opens, the program is intact,
#     and the next start does not copy the package again.
staged_again() { [ -n "$(staging_folders)" ]; }
case_17_truncated_program() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  head -c $(($(stat -c %s "$program") / 2)) "$program" >"$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
  touch -d '2024-06-01 12:00' "$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
  version="$(full_version "$program")"
  bash "$tools/sign-manifest.sh" --key "$site_key" "$package" "$version" "$NOMIKU_LIBRARY_FILE" \
    "$NOMIKU_PACKAGE_PROGRAM_FILE" >"$package/$NOMIKU_MANIFEST_FILE"
  opens_without_update "17"
  [ -z "$(staging_folders)" ] || fail "17: staging folder left: $(staging_folders)"
  # The refused package is recorded: the next start does not copy it again.
  "$wine_run" "$install_win" &
  wine_pid=$!
  while ! main_window_shown && ! process_ended "$wine_pid"; do
    staged_again && { fail "17: the refused package was copied again"; break; }
    sleep 0.05
  done
  wait_for 60 main_window_shown || fail "17: the window did not open on the next start"
  close_program || fail "17: the program did not end"
  wait "$wine_pid" 2>/dev/null
}

# 18. A package whose library carries another version than its program: no update.
case_18_library_of_another_version() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  set_library_version "$package/$NOMIKU_LIBRARY_FILE" $((0x00090009))
  touch -d '2024-06-01 12:00' "$package/$NOMIKU_LIBRARY_FILE"
  sign_package
  opens_without_update "18"
}

# 19. The replacement script killed in the middle of its copies: the installed program is whole
#     and starts, and that start removes the new copies and backups the script left beside the
#     program (files that merely resemble them stay).
script_pids() {
  local pid
  for pid in $(pgrep -f 'update[0-9A-Fa-f]*\.bat'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
}
copies_begun() {
  # shellcheck disable=SC2016  # the $ signs are the literal ones of the new copies' names
  [ -n "$(find "$install" -name '*$$new*')" ] || ! cmp -s "$program" "$install/$NOMIKU_PROGRAM_FILE"
}
case_19_script_killed_during_copies() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  # Data after the image makes the package program large, so that its copy takes a while.
  { cat "$program"; printf 'NOMIKU-E2E-PACKAGE'; head -c 150000000 /dev/zero; } \
    >"$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
  touch -d '2024-06-01 12:00' "$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
  sign_package
  timeout 120 "$wine_run" "$install_win"
  code=$?
  [ "$code" -eq 1 ] || fail "19: exit code $code, expected 1 after starting the update"
  for _ in $(seq 3000); do
    copies_begun && break
    sleep 0.02
  done
  pids="$(script_pids)"
  [ -n "$pids" ] || fail "19: no script running during the copies"
  mapfile -t pid_list <<<"$pids"
  kill -9 "${pid_list[@]}" 2>/dev/null
  sleep 1
  cmp -s "$program" "$install/$NOMIKU_PROGRAM_FILE" ||
    cmp -s "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" "$install/$NOMIKU_PROGRAM_FILE" ||
    fail "19: the installed program is not whole after the script was killed"
  cmp -s "$library" "$install/$NOMIKU_LIBRARY_FILE" ||
    cmp -s "$package/$NOMIKU_LIBRARY_FILE" "$install/$NOMIKU_LIBRARY_FILE" ||
    fail "19: the installed library is not whole after the script was killed"
  # Files that merely resemble the script's new copies and backups stay; a backup left by a
  # stopped script goes.
  # shellcheck disable=SC2016  # the $ signs are literal: names like those of the new copies
  neighbours=("$NOMIKU_PROGRAM_FILE"'.$$new1A2B3C4' 'Notes.txt.$$new1A2B3C4D'
    "$NOMIKU_PROGRAM_FILE"'.$$old1A2B3C4')
  for name in "${neighbours[@]}"; do echo neighbour >"$install/$name"; done
  echo backup >"$install/$NOMIKU_LIBRARY_FILE.\$\$old1A2B3C4D"
  "$wine_run" "$install_win" &
  wine_pid=$!
  wait_for 60 main_window_shown || fail "19: the program does not start after the killed script"
  close_program || fail "19: the program did not end"
  wait "$wine_pid" 2>/dev/null
  # The next update check removes the unused new copies beside the program.
  # shellcheck disable=SC2016  # the $ signs are the literal ones of the copies' names
  left="$(cd "$install" && find . -name '*$$new*' -o -name '*$$old*' |
    grep -vxF -e "./${neighbours[0]}" -e "./${neighbours[1]}" -e "./${neighbours[2]}")"
  [ -z "$left" ] || fail "19: new copies or backups left beside the program: $left"
  for name in "${neighbours[@]}"; do
    [ "$(cat "$install/$name" 2>/dev/null)" = neighbour ] || fail "19: $name was touched"
  done
  rm -f "$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
}

# 20. Two starts 0.5 s apart: one window, the update done (the second start ends quietly, also
#     when the update has ended by the time it looks).
case_20_two_starts_half_second_apart() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  "$wine_run" "$install_win" &
  first_pid=$!
  sleep 0.5
  "$wine_run" "$install_win" &
  second_pid=$!
  wait_for_exit "$first_pid"
  first_code=$?
  wait_for_exit "$second_pid"
  second_code=$?
  [ "$first_code" -eq 1 ] || fail "20: first start ended with $first_code, expected 1"
  [ "$second_code" -eq 1 ] || fail "20: second start ended with $second_code, expected 1 (quietly)"
  wait_for 60 installed_from_package || fail "20: the installed files were not replaced"
  wait_for 60 main_window_shown || fail "20: no window after the update"
  sleep 5
  windows="$(xdotool search --onlyvisible --name '^Nomiku$' 2>/dev/null | wc -l)"
  [ "$windows" -eq 1 ] || fail "20: $windows windows, expected 1"
  close_program || fail "20: the program did not end"
  wait_for 30 no_scripts_left || fail "20: script or staging folder left: $(scripts) $(staging_folders)"
}

# 21. A "ping.bat" in the program's current folder: never run, also while the script waits in
#     its loop (the staging folder with the program's lock file is kept append-only for a few
#     seconds after the program has ended, so that the lock cannot be deleted).
case_21_ping_bat_in_current_folder() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  trap_folder="$drive_c/PingTrap"
  rm -rf "$trap_folder"
  mkdir -p "$trap_folder"
  printf 'echo ran > C:\\PingTrap\\ran.txt\r\n' >"$trap_folder/ping.bat"
  printf 'echo ran > C:\\PingTrap\\ran.txt\r\n' >"$trap_folder/ping.cmd"
  # The program ends within moments of starting the script, whose wait loop would then never
  # reach its pause. The staging folder, which holds the program's lock file, is made
  # append-only as soon as it appears, so the script cannot delete the lock and waits in its
  # loop for as long as the test holds the folder.
  if ! can_hold_folders; then
    fail "21: cannot hold a folder with \"chattr +a\" on the $(stat -f -c %T "$temp_dir")" \
      "file system of $temp_dir"
  elif ! watch_temp_folder; then
    fail "21: cannot watch $temp_dir with inotifywait"
  else
    (cd "$trap_folder" && exec timeout 120 "$wine_run" "$install_win" alpha beta) &
    wine_pid=$!
    held=""
    hold_next_staging_folder || fail "21: no staging folder to hold"
    stop_watching_temp_folder
    wait_for_exit "$wine_pid"
    code=$?
    [ "$code" -eq 1 ] || fail "21: exit code $code, expected 1 after starting the update"
    script="$(scripts | head -1)"
    lock="$(grep -a -A1 '^:WAIT' "$script" 2>/dev/null | sed -n '2s/^del "\(.*\)"\r\?$/\1/p')"
    lock="${lock#[Cc]:\\}"
    lock="$drive_c/${lock//\\//}"
    [ "$(dirname "$lock")" = "$held" ] || fail "21: the script's lock \"$lock\" is not in $held"
    [ -e "$lock" ] || fail "21: the lock was gone before the folder was held"
    # The program has ended; the script keeps waiting in its loop, which pauses in the system's
    # ping.exe, for as long as the lock stays.
    pinged=0
    for _ in $(seq 16); do
      own_process 'system32.ping\.exe.*127\.0\.0\.1' && pinged=1
      sleep 0.25
    done
    [ "$pinged" -eq 1 ] || fail "21: the wait loop did not pause in ping.exe of the system folder"
    script_running || fail "21: the script did not wait for the lock"
    release_held_folders
    wait_for 60 installed_from_package || fail "21: the installed files were not replaced"
    wait_for 60 main_window_shown || fail "21: the restarted program shows no window"
    close_program || fail "21: the restarted program did not end"
    wait_for 30 no_scripts_left || fail "21: script or staging folder left"
    [ -e "$trap_folder/ran.txt" ] && fail "21: the ping.bat of the current folder was run"
  fi
}

# 22. A package identical to the installed files (stamped newer), protected folder: no question,
#     the window opens.
case_22_identical_files_protected_folder() {
  use_installation 'C:\Program Files\NomikuE2E' 'Program Files.NomikuE2E'
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  cp "$program" "$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
  cp "$library" "$package/$NOMIKU_LIBRARY_FILE"
  touch -d '2024-06-01 12:00' "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" \
    "$package/$NOMIKU_LIBRARY_FILE"
  sign_package
  set_enable_lua 1
  "$wine_run" "$install_win" &
  wine_pid=$!
  for _ in $(seq 240); do
    question_counting_down && { fail "22: the question was asked for identical files"; break; }
    main_window_shown && break
    sleep 0.25
  done
  wait_for 60 main_window_shown || fail "22: the window did not open"
  close_program || fail "22: the program did not end"
  wait_for_exit "$wine_pid"
  code=$?
  [ "$code" -eq 0 ] || fail "22: exit code $code, expected 0"
  [ -z "$(staging_folders)" ] || fail "22: staging folder left: $(staging_folders)"
}

# 23. An installation with an uninstall entry: the entry shows the new version afterwards.
case_23_uninstall_entry() {
  uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Nomiku'
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  "$wine_run" reg add "$uninstall_key" /v InstallLocation /d 'C:\NomikuE2E' /f /reg:32 >/dev/null 2>&1
  "$wine_run" reg add "$uninstall_key" /v DisplayVersion /d '0.0.1' /f /reg:32 >/dev/null 2>&1
  update_and_restart "23"
  shown="$("$wine_run" reg query "$uninstall_key" /v DisplayVersion /reg:32 2>/dev/null |
    sed -n 's/.*DisplayVersion[[:space:]]*REG_SZ[[:space:]]*//p' | tr -d '\r')"
  [ "$shown" = "$(file_version "$program")" ] ||
    fail "23: DisplayVersion is \"$shown\", expected \"$(file_version "$program")\""
  "$wine_run" reg delete "$uninstall_key" /f /reg:32 >/dev/null 2>&1
}

# 24. Signed releases: a foreign program of the right version without a manifest, or beside the
#     release's manifest, a manifest signed with another key, and one with a bit flipped are
#     refused (the window opens, the reason recorded); the signed release is installed.
# foreign_program: a program of the right version that the site did not publish.
foreign_program() {
  { cat "$program"; printf 'FOREIGN-PROGRAM'; } >"$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
  touch -d '2024-06-01 12:00' "$package/$NOMIKU_PACKAGE_PROGRAM_FILE"
}
case_24_signed_releases() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  rm -f "$package/$NOMIKU_MANIFEST_FILE"
  foreign_program
  refused_for "24, foreign program without a manifest" no-manifest
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  foreign_program
  refused_for "24, foreign program beside the release's manifest" manifest-mismatch
  other_key="$work/other-site-key.pem"
  openssl ecparam -genkey -name prime256v1 -noout -out "$other_key"
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  sign_package --key "$other_key"
  refused_for "24, manifest signed with another key" bad-signature
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  # One bit of the signed text flipped (in a digit of the first digest, so that the manifest
  # stays well-formed).
  python3 - "$package/$NOMIKU_MANIFEST_FILE" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
at = data.index(b'\n', data.index(b'\nversion ') + 1) + 1  # first digit of the first digest
data[at] ^= 0x01
open(path, 'wb').write(bytes(data))
PY
  refused_for "24, one bit of the manifest flipped" bad-signature
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  update_and_restart "24, signed release"
}

# A share that stalls: a file system of this machine's own (FUSE) shows the package as it is but
# holds every read of the package program past its first half for as long as given (or until
# release_stalls), as a share that stops answering in the middle of a copy does. Under Wine a
# named pipe, which has no file stamp, cannot stand in.
win_staging_window='C:\staging_window.exe'
# build_stall_fs: compiles it for this machine (once a run); false with the reason on stderr.
build_stall_fs() {
  [ -e /dev/fuse ] || { echo "/dev/fuse is missing" >&2; return 1; }
  command -v fusermount3 >/dev/null || { echo "fusermount3 is missing (fuse3)" >&2; return 1; }
  [ -x "$stall_fs" ] && return 0
  local flags
  flags="$(pkg-config --cflags --libs fuse3)" || return 1
  # shellcheck disable=SC2086
  cc -O2 -Wall -o "$stall_fs" "$here/stall_fs.c" $flags
}
# stalling_share_ready <case>: the stalling file system and the finder of the copying window
# (staging_window.exe in the prefix) are there; else the case fails.
stalling_share_ready() {
  if ! stall_reason="$(build_stall_fs 2>&1)"; then
    fail "$1: cannot build the stalling file system: $stall_reason"
    return 1
  fi
  cp "$staging_window" "$drive_c/staging_window.exe"
}
# stall_package <seconds>: the package folder served through the stalling file system.
stall_package() {
  local backing="$work/stall-backing" size
  rm -rf "$backing"
  mkdir -p "$backing"
  cp -p "$package"/* "$backing"/ && rm -f "$package"/* || return 1
  size="$(stat -c %s "$backing/$NOMIKU_PACKAGE_PROGRAM_FILE")"
  rm -f "$stall_release"
  "$stall_fs" "$backing" "$NOMIKU_PACKAGE_PROGRAM_FILE" $((size / 2)) "$1" "$stall_release" \
    "$package" || return 1
  stall_mounts+=("$package")
  # The package as the program sees it: the stamps are those of the files behind it.
  [ "$(stat -c %s:%Y "$package/$NOMIKU_PACKAGE_PROGRAM_FILE")" = \
    "$(stat -c %s:%Y "$backing/$NOMIKU_PACKAGE_PROGRAM_FILE")" ]
}
# The copying window and the main window: see staging_window.cpp.
staging_window() { "$wine_run" "$win_staging_window" "$@" | tr -d '\r'; }
# nothing_staged_left <case>: after the program has ended, no staging folder or copy is left.
nothing_staged_left() {
  # shellcheck disable=SC2016  # eval expands it at each try
  wait_for 10 eval '[ -z "$(staging_folders)" ]' ||
    fail "$1: staging left: $(staging_folders | xargs -d '\n' -I{} find {} | tr '\n' ' ')"
}

# 25. A share that stalls in the middle of the package program: after about a second a small
#     window offers Cancel, which starts the program without updating; nothing is left in TEMP.
case_25_stalled_share_cancel() {
  stalling_share_ready "25" || return
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  if ! stall_package 600; then
    fail "25: cannot mount the stalling file system on $package"
  else
    "$wine_run" "$install_win" &
    wine_pid=$!
    if after="$(staging_window wait 30)"; then
      echo "the copying window appeared after $after ms"
      # The share stalls in the middle of the program: part of it is in the staging folder.
      partial="$(staging_folders | xargs -d '\n' -I{} find {} -type f -size +1M)"
      [ -n "$partial" ] || fail "25: no partial copy while the share stalls"
      staging_window cancel || fail "25: the Cancel button could not be clicked"
      # Cancel starts the program at once, long before the staging's own limit.
      staging_window main 10 >/dev/null || fail "25: no main window soon after Cancel"
    else
      fail "25: no copying window with a Cancel button"
    fi
    untouched "25"
    close_program || fail "25: the program did not end"
    wait_for_exit "$wine_pid"
    code=$?
    [ "$code" -eq 0 ] || fail "25: exit code $code, expected 0 after a normal run"
    nothing_staged_left "25"
  fi
  release_stalls
}

# 26. The same share without Cancel: the staging gives up after its limit of 30 s, the program
#     opens, nothing is left, and the next start opens at once without staging again.
case_26_stalled_share_time_limit() {
  stalling_share_ready "26" || return
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  if ! stall_package 600; then
    fail "26: cannot mount the stalling file system on $package"
  else
    "$wine_run" "$install_win" &
    wine_pid=$!
    staging_window wait 30 >/dev/null || fail "26: no copying window with a Cancel button"
    # The staging gives up after its limit of 30 s; the read stalls far longer.
    staging_window main 60 >/dev/null || fail "26: the staging did not give up within its limit"
    untouched "26"
    close_program || fail "26: the program did not end"
    wait_for_exit "$wine_pid"
    nothing_staged_left "26"
    # The stalled staging counts as an attempt: the next start opens its window at once,
    # without staging the package again.
    "$wine_run" "$install_win" &
    wine_pid=$!
    seen="$(staging_window main 20)" || fail "26: no window on the next start"
    [ -z "$seen" ] || fail "26: the stalled package was staged again on the next start"
    untouched "26, next start"
    close_program || fail "26: the program did not end on the next start"
    wait_for_exit "$wine_pid"
    nothing_staged_left "26, next start"
  fi
  release_stalls
}

# older_release_package: a package one release older than the installed program (versions in
# installed_version and older_version), not yet signed.
older_release_package() {
  installed_version="$(full_version "$program")"
  older_version="$(python3 -c 'import sys; p = [int(x) for x in sys.argv[1].split(".")]; print("%d.%d.%d.%d" % (p[0], p[1] - 1, 9, 9) if p[1] else "%d.9.9.9" % (p[0] - 1))' "$installed_version")"
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  set_version "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" "$older_version"
  set_version "$package/$NOMIKU_LIBRARY_FILE" "$older_version"
  touch -d '2024-06-01 12:00' "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" \
    "$package/$NOMIKU_LIBRARY_FILE"
}
# refused_older_release <case>: the steps of case 27, checked under the given case's name. They
# leave the refused attempt's record that case 28 starts from.
refused_older_release() {
  older_release_package
  sign_package
  refused_for "$1" downgrade
}

# 27. An older release, signed: not installed.
case_27_older_release() { refused_older_release "27"; }

# 28. The release of 27 signed as the rollback of the installed version: installed; signed as
#     the rollback of another version: not installed.
case_28_signed_rollback() {
  refused_older_release "28, the refused older release as in 27"
  sign_package --rollback-of "$installed_version"
  update_and_restart "28"
  [ "$(full_version "$install/$NOMIKU_PROGRAM_FILE")" = "$older_version" ] ||
    fail "28: the rollback was not installed"
  # The rollback of another release is no rollback of this one.
  older_release_package
  sign_package --rollback-of 9.9.9.9
  refused_for "28, rollback of another release" downgrade
}

# 29. Another process holds the installation's update mutex: the window opens within seconds.
case_29_update_mutex_held() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  cp "$hold_mutex" "$drive_c/hold_mutex.exe"
  # The path in lower case (the mutex's name is made from it upper-cased), so that the holder
  # is not taken for the program.
  rm -f "$work/mutex-held"
  "$wine_run" 'C:\hold_mutex.exe' "${install_win,,}" 300 >"$work/mutex-held" 2>&1 &
  holder_pid=$!
  wait_for 60 grep -q held "$work/mutex-held" || fail "29: the mutex could not be held: $(cat "$work/mutex-held")"
  started=$SECONDS
  "$wine_run" "$install_win" &
  wine_pid=$!
  wait_for 30 main_window_shown || fail "29: no window while another process holds the mutex"
  [ $((SECONDS - started)) -le 20 ] || fail "29: the window took $((SECONDS - started)) s"
  untouched "29"
  close_program || fail "29: the program did not end"
  wait_for_exit "$wine_pid"
  "$wine_run" taskkill /f /im hold_mutex.exe >/dev/null 2>&1
  kill "$holder_pid" 2>/dev/null
  wait "$holder_pid" 2>/dev/null
}

# marker_file: the script marker of the installation (named after a hash of its upper-cased
# path, in the machine's shared data folder).
marker_file() {
  python3 - "$install_win" "$shared_dir" <<'PY'
import sys
h = 2166136261
for unit in sys.argv[1].upper().encode('utf-16-le'):
    h = ((h ^ unit) * 16777619) & 0xFFFFFFFF
print('%s/$$updateAttempt%08X.run' % (sys.argv[2], h))
PY
}
# 30. A script marker whose end mark lies in the future (the clock was set back after an
#     update): the window opens, the marker is removed.
case_30_marker_end_in_future() {
  prepare '2024-06-01 12:00' '2020-01-01 12:00'
  mkdir -p "$shared_dir"
  printf '4242 133000000000000000\r\ndone\r\n' >"$(marker_file)"
  touch -d 'now + 1 day' "$(marker_file)"
  opens_without_update "30"
  [ -e "$(marker_file)" ] && fail "30: the marker with an end in the future was kept"
}

# 31. A temporary folder whose path holds "%": the update is refused before anything is copied,
#     the user is told once, the window opens.
case_31_temp_with_percent() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  with_temp "$percent_temp" 'C:\tmp%x' told_and_opens "31" temp-folder-percent
  # shellcheck disable=SC2016  # the $ signs are the literal ones of the staging names
  [ -z "$(find "$percent_temp" -maxdepth 1 -type d -name '$$update*')" ] ||
    fail "31: a staging folder was made in the temporary folder with \"%\""
}

# 32. A program path of 254 characters: the same as 31.
case_32_program_path_too_long() {
  # 254 characters: C:\ + folders + \ + the program's name.
  long_folder="C:\\$(python3 -c 'print("\\".join(["L" * 60] * 4))')"
  long_folder="${long_folder:0:$((254 - ${#NOMIKU_PROGRAM_FILE} - 1))}"
  use_installation "$long_folder" LLLL
  [ "${#install_win}" -eq 254 ] || fail "32: the test path has ${#install_win} characters"
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  told_and_opens "32" path-too-long
  long_top="${long_folder#C:\\}"
  long_top="${long_top%%\\*}"
  rm -rf "${drive_c:?}/${long_top:?}"
}

# 33. An elevated update whose staged program is overwritten, and whose script in TEMP gets a
#     line, while the script waits: the script runs from its copy beside the program, the
#     installed program checks the copies there and refuses them: nothing is replaced, the
#     restarted program says why, the added line never runs.
case_33_staged_files_changed_while_script_waits() {
  use_installation 'C:\Program Files\NomikuE2E' 'Program Files.NomikuE2E'
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  set_enable_lua 1
  trap_folder="$drive_c/ScriptTrap"
  rm -rf "$trap_folder"
  mkdir -p "$trap_folder"
  if ! can_hold_folders || ! watch_temp_folder; then
    fail "33: cannot hold or watch the staging folder in $temp_dir"
    return
  fi
  timeout 120 "$wine_run" "$install_win" alpha beta &
  wine_pid=$!
  held=""
  hold_next_staging_folder || fail "33: no staging folder to hold"
  stop_watching_temp_folder
  wait_for_exit "$wine_pid"
  code=$?
  [ "$code" -eq 1 ] || fail "33: exit code $code, expected 1 after the elevated start"
  # The program has ended after its check; the elevated script waits in its loop. A process of
  # the user's now changes the checked program in the staging folder, and the script in the
  # temporary folder, if it is still there.
  { cat "$program"; printf 'FOREIGN-PROGRAM'; } >"$held/$NOMIKU_PACKAGE_PROGRAM_FILE"
  for script in $(scripts); do
    python3 - "$script" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
at = data.index(b':COPY\r\n') + len(b':COPY\r\n')
data = data[:at] + b'echo ran> "C:\\ScriptTrap\\ran.txt"\r\n' + data[at:]
open(path, 'r+b').write(data)
PY
  done
  release_held_folders
  wait_for 100 program_running || fail "33: the program was not started again"
  answer_warning || fail "33: the restarted program did not say that the update failed"
  wait_for 60 main_window_shown || fail "33: the restarted program shows no window"
  cmp -s "$program" "$install/$NOMIKU_PROGRAM_FILE" || fail "33: the installed program changed"
  cmp -s "$library" "$install/$NOMIKU_LIBRARY_FILE" || fail "33: the installed library changed"
  [ -e "$trap_folder/ran.txt" ] && fail "33: a line added to the script in TEMP was run"
  # shellcheck disable=SC2016  # eval expands it at each try
  wait_for 30 eval '[ -z "$(find "$install" -name "*\$\$*")" ]' ||
    fail "33: files left beside the program: $(ls "$install")"
  close_program || fail "33: the restarted program did not end"
  wait_for 30 no_scripts_left || fail "33: script or staging folder left"
}

# 34. Two starts with different temporary folders (two users of one installation) while the
#     first one's script waits: the second sees that update (its marker is the installation's,
#     in the machine's shared data folder) and ends quietly; one update, one window.
second_start() {
  timeout 120 "$wine_run" "$install_win"
  second_code=$?
}
case_34_two_users_one_update() {
  prepare '2020-01-01 12:00' '2024-06-01 12:00'
  if ! can_hold_folders || ! watch_temp_folder; then
    fail "34: cannot hold or watch the staging folder in $temp_dir"
    return
  fi
  timeout 120 "$wine_run" "$install_win" &
  wine_pid=$!
  held=""
  hold_next_staging_folder || fail "34: no staging folder to hold"
  stop_watching_temp_folder
  wait_for_exit "$wine_pid"
  code=$?
  [ "$code" -eq 1 ] || fail "34: exit code $code, expected 1 after starting the update"
  # The first start's script waits; a start with another temporary folder sees its update.
  with_temp "$plus_temp" 'C:\tmp+x' second_start
  [ "$second_code" -eq 1 ] || fail "34: the start with another TEMP ended with $second_code, expected 1 (quietly)"
  # shellcheck disable=SC2016  # the $ signs are the literal ones of the staging names
  [ -z "$(find "$plus_temp" -maxdepth 1 -name '$$update*')" ] ||
    fail "34: the start with another TEMP staged an update of its own"
  release_held_folders
  wait_for 60 installed_from_package || fail "34: the installed files were not replaced"
  wait_for 60 main_window_shown || fail "34: no window after the update"
  sleep 3
  windows="$(xdotool search --onlyvisible --name '^Nomiku$' 2>/dev/null | wc -l)"
  [ "$windows" -eq 1 ] || fail "34: $windows windows, expected 1"
  close_program || fail "34: the program did not end"
  wait_for 30 no_scripts_left || fail "34: script or staging folder left"
}

# ---- Main -------------------------------------------------------------------------------------

e2e_mode "${1:-}"
[ "$mode" = run ] || shift
[ "$#" -ge 9 ] || e2e_usage
wine_run="$1"
program="$2"
library="$3"
work_root="$(realpath -m "$4")"
hold_file="$5"
staging_window="$6"
site_key="$7"
hold_mutex="$8"
parent_process="$9"
shift 9
if [ "$mode" = setup ]; then
  [ "$#" -eq 0 ] || e2e_usage
  make_template "$wine_run" "$work_root/template" ||
    { echo "cannot make the template prefix in $work_root/template" >&2; exit 1; }
  exit 0
fi
select_cases "$@"
begin_run "${selected[@]}" || exit 1
run_cases "${selected[@]}"
if [ "$status" -eq 0 ]; then
  echo "PASSED"
  run_passed=1
fi
exit $status
