# shellcheck shell=bash
# Sourced by the end-to-end scripts that drive Nomiku under Wine. Defines `status` and
# fail <message> (prints it and marks the run failed). begin_wine_e2e <wine-run.sh> <work folder>
# prepares the Wine prefix <work folder>/prefix (exported as WINEPREFIX), starts a private
# display and ends both when the script exits. Returns 1 when either could not be had.
# wait_for <seconds> <command...> polls until the command succeeds.
# own_process <pattern>: a process of this test's Wine prefix (other runs of a test on the same
# machine use the same Windows paths) whose command line matches.
# main_window_shown: a visible window titled "Nomiku" is on the display. program_ended: the
# caller's program_running test fails.
# close_program asks every Nomiku window to close, again every few seconds in case the program
# had not made its window yet; a program still running after 30 s is ended by force (so that
# what follows starts clean) and the call returns 1. It uses the caller's $wine_run and
# program_running.
# names_in <folder>: the names in the folder, dot files too, in order, each followed by a space
# (nothing when the folder is missing).
# The product's names (NOMIKU_PROGRAM_FILE, ...) come with it: tools/product-names.sh.
# shellcheck disable=SC2034  # read by the scripts that source this file
status=0
# shellcheck source=../tools/product-names.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/product-names.sh"
fail() {
  echo "FAIL: $*" >&2
  status=1
}

wait_for() {
  local limit="$1"
  shift
  for _ in $(seq $((limit * 4))); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

own_process() {
  local pid
  for pid in $(pgrep -f "$1"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

names_in() {
  (
    shopt -s dotglob nullglob
    local entry
    for entry in "$1"/*; do printf '%s ' "${entry##*/}"; done
  )
}

main_window_shown() { xdotool search --onlyvisible --name '^Nomiku$' >/dev/null 2>&1; }
program_ended() { ! program_running; }

close_program() {
  for _ in $(seq 10); do
    "$wine_run" taskkill /im "$NOMIKU_PROGRAM_FILE" >/dev/null 2>&1
    wait_for 3 program_ended && return 0
  done
  "$wine_run" taskkill /f /im "$NOMIKU_PROGRAM_FILE" >/dev/null 2>&1
  wait_for 10 program_ended
  return 1
}

begin_wine_e2e() {
  local wine_run="$1" work="$2" root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  export WINEPREFIX="$work/prefix"
  export WINEDEBUG=-all
  mkdir -p "$work"
  "$root/tools/wine-prefix-setup.sh" "$wine_run" || return 1
  # shellcheck source=../tools/private_display.sh
  source "$root/tools/private_display.sh"
  start_private_display 1280x800 || return 1
  trap end_wine_e2e EXIT
}

end_wine_e2e() {
  timeout 30 wineserver -k 2>/dev/null
  stop_private_display
}
