# shellcheck shell=bash
# Sourced by the end-to-end tests that are a set of cases (tests/update/update_e2e.sh,
# tests/package/publish_test.sh, tests/package/release_test.sh), after tests/wine_e2e_session.sh.
# A case is a function named case_<NN>_<what it checks>; CTest runs each as a test of its own
# (nomiku_add_e2e_cases in tests/CMakeLists.txt), from the names the script prints with --list.
#
# list_cases: the names of the caller's cases (their functions without "case_"), in order.
# find_case <name or number>: the name of that case (05 names 05_...); false when there is none.
# select_cases <argument...>: sets `selected` to the cases named (all of them when none are);
# exits with 2 on a name that is no case.
# run_cases <case...>: runs each case between the caller's begin_case <name> (a set-up that
# fails skips the case and fails it) and end_case <name>; prints the failed ones and sets
# `status` (1 when any failed).
#
# e2e_usage: prints the caller's usage (its header from "# Usage:" to the shellcheck line after
# it) and exits with 2.
# e2e_mode <first argument>: for --list prints the cases and exits; sets `mode` to "setup" for
# --setup (the caller then shifts it away), to "run" otherwise.
#
# make_template <wine-run.sh> <template folder>: makes a Wine prefix in the template folder for
# copies (tools/wine-prefix-setup.sh), unless one made by this Wine version is there. Under a
# lock, so that runs started together make it once.
# copy_template <template folder> <folder>: a copy of the template prefix into the folder (made
# anew). The folders of the system's programs and libraries (1.2 of the prefix's 1.3 GB), which
# no case writes to, are hard links into the template.

e2e_usage() {
  sed -n '/^# Usage:/,/^# shellcheck/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

# shellcheck disable=SC2034  # the caller reads `mode`
e2e_mode() {
  mode=run
  case "$1" in
    --list)
      list_cases
      exit 0
      ;;
    --setup) mode=setup ;;
  esac
}

list_cases() { declare -F | sed -n 's/^declare -f case_//p' | sort; }

find_case() {
  local name
  while read -r name; do
    if [ "$name" = "$1" ] || [ "${name%%_*}" = "$1" ]; then
      echo "$name"
      return 0
    fi
  done < <(list_cases)
  return 1
}

select_cases() {
  local wanted name
  selected=()
  if [ "$#" -eq 0 ]; then
    mapfile -t selected < <(list_cases)
    return 0
  fi
  for wanted in "$@"; do
    name="$(find_case "$wanted")" || { echo "no case $wanted (see --list)" >&2; exit 2; }
    selected+=("$name")
  done
}

run_cases() {
  local name failed=()
  for name in "$@"; do
    echo "== $name"
    status=0
    if begin_case "$name"; then
      "case_$name"
    else
      fail "the set-up of $name failed"
    fi
    end_case "$name"
    [ "$status" -eq 0 ] || failed+=("$name")
  done
  status=0
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    status=1
  fi
}

make_template() {
  local wine_run="$1" template="$2" version tools
  tools="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools" && pwd)"
  mkdir -p "${template%/*}" || return 1
  version="$("$wine_run" --version 2>/dev/null)"
  (
    flock 9 || exit 1
    [ -f "$template/.e2e-template" ] && [ "$(cat "$template/.e2e-template")" = "$version" ] &&
      exit 0
    rm -rf "$template"
    WINEPREFIX="$template" "$tools/wine-prefix-setup.sh" "$wine_run" >/dev/null || exit 1
    WINEPREFIX="$template" timeout 60 wineserver -w 2>/dev/null
    printf '%s\n' "$version" >"$template/.e2e-template"
  ) 9>"$template.lock"
}

copy_template() {
  local template="$1" copy="$2" folder
  local linked=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs)
  rm -rf "$copy"
  mkdir -p "$copy" || return 1
  (
    # Shared with a remake of the template: none while the copy is made.
    flock -s 9 || exit 1
    tar -C "$template" "${linked[@]/#/--exclude=./}" --exclude=./.e2e-template -cf - . |
      tar -C "$copy" -xf - || exit 1
    for folder in "${linked[@]}"; do
      [ ! -e "$template/$folder" ] || cp -al "$template/$folder" "$copy/$folder" || exit 1
    done
  ) 9>"$template.lock"
}
