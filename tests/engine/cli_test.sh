#!/bin/bash
# The command vexal: results, the lines it prints for a failing text, its exit codes and options.
# Usage: cli_test.sh <vexal>
set -uo pipefail
vexal="$1"
failures=0
expect() {  # expect <description> <expected output> <expected exit code> <arguments...>
  local what="$1" want="$2" want_code="$3"
  shift 3
  local got code
  got="$("$vexal" "$@")"
  code=$?
  if [ "$got" != "$want" ] || [ "$code" != "$want_code" ]; then
    printf 'FAIL %s: exit %s, printed:\n%s\n--- expected exit %s:\n%s\n' "$what" "$code" "$got" \
      "$want_code" "$want"
    failures=$((failures + 1))
  fi
}
expect "results" $'1024\n0.5' 0 "2^10" "sin(30deg)*2/2/sin(30deg)*0.5"
expect "a failing argument" $'2*(3+sqrt(-4))\n     ^~~~~~~~\nerror: Outside the domain of the function.' \
  1 "2*(3+sqrt(-4))"
expect "one of several fails" $'3\n1/0\n  ^\nerror: Division by zero.\n4' 1 "1+2" "1/0" "2+2"
expect "no place" $'\nerror: The expression is empty.' 1 ""
expect "marks under characters, not bytes" $'é+1,2\n^\nerror: This character cannot be read here.' \
  1 "é+1,2"
expect "strict" $'1 234\n ^\nerror: Two numbers stand with only blanks between them.' 1 \
  --strict "1 234"
expect "not strict" "234" 0 "1 234"
expect "degrees" "0.5" 0 --degrees "sin 30"
expect "lines of input" $'3\n(1\n^\nerror: The closing bracket is missing.' 1 < <(printf '1+2\n(1\n')
got="$(printf '1+2\r\n' | "$vexal")"
[ "$got" = "3" ] || { echo "FAIL a CR LF line: $got"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "vexal: all cases pass"
exit $((failures > 0))
