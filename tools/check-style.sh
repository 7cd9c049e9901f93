#!/bin/bash
# Checks the style of the files git tracks: the C and C++ sources against the repository's
# .clang-format (clang-format --dry-run -Werror; `clang-format -i FILE` mends a file), and the
# shell scripts with shellcheck (settings in .shellcheckrc). Prints every finding and exits 1
# when there is any. Called by tools/test.sh as its "style" stage.
# Usage: bash tools/check-style.sh
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

for tool in git clang-format shellcheck; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-style: $tool is missing (tools/setup.sh installs it)" >&2
    exit 1
  fi
done

sources=()
scripts=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue  # deleted in the working tree
  case "$file" in
    *.c | *.cpp | *.h) sources+=("$file") ;;
    *.sh | *.sh.in) scripts+=("$file") ;;
    *)
      # A script without an ending (.ci/run) is known by its first line.
      case "${file##*/}" in *.*) continue ;; esac
      if head -n1 "$file" | grep -qE '^#!.*[/ ](ba)?sh$'; then scripts+=("$file"); fi
      ;;
  esac
done < <(git ls-files -z)

status=0
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}" || status=1
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck "${scripts[@]}" || status=1
[ "$status" -eq 0 ] && echo "style: no findings"
exit "$status"
