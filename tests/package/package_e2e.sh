# shellcheck shell=bash
# Sourced by the end-to-end tests of what ships (publish_test.sh, release_test.sh), after
# tests/wine_e2e_session.sh; sources tests/e2e_cases.sh, the cases' runner and template prefix.

# shellcheck source=../e2e_cases.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_cases.sh"

# clear_case_folder <folder>: removes what an earlier run left in the folder, also one stopped by
# force (the Wine programs of its prefix too).
clear_case_folder() {
  [ -d "$1" ] || return 0
  if [ -f "$1/prefix/system.reg" ]; then
    WINEPREFIX="$1/prefix" timeout 30 wineserver -k 2>/dev/null
  fi
  rm -rf "$1"
}

# begin_wine_case <wine-run.sh> <template folder> <case folder>: Wine for one case: the prefix
# <case folder>/prefix, a copy of the template exported as WINEPREFIX, and the run's private
# display (started with its first such case by begin_wine_e2e, ended when the run ends).
# end_wine_case ends the programs of the case's prefix.
begin_wine_case() {
  local wine_run="$1" template="$2" folder="$3" tools
  tools="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)"
  make_template "$wine_run" "$template" || return 1
  copy_template "$template" "$folder/prefix" || return 1
  if [ -z "${wine_case_display:-}" ]; then
    begin_wine_e2e "$wine_run" "$folder" || return 1
    wine_case_display="$DISPLAY"
  else
    export WINEPREFIX="$folder/prefix"
    "$tools/wine-prefix-setup.sh" "$wine_run" || return 1
  fi
}

end_wine_case() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
  timeout 30 wineserver -k 2>/dev/null
  return 0
}
