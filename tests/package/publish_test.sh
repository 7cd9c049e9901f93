#!/bin/bash
# End-to-end test of tools/publish-update.sh with the self-update under Wine and Xvfb. The client
# is a build whose update server is 127.0.0.1; its share \\127.0.0.1\share is a local folder
# mapped through the prefix's dosdevices/unc (as in tests/update/update_e2e.sh).
#   1. Publishing release A into an empty share: the layout the program reads, no temporary files
#      (into Nomiku_Metriva\x86 where the share has that folder).
#   2. Publishing release B, killed while the library's temporary file is half written, and
#      killed between the library and the program: every file on the share is either A's or B's,
#      the program still A's. A second run completes it; A is kept as the previous release.
#   3. A client with older files starts, takes B from the share and starts again.
#   4. --rollback puts A back on the share (B becomes the previous release), and the client,
#      started again, takes A.
#
# Usage: publish_test.sh <wine-run.sh> <program.exe> <Vexal.dll> <work folder>
set -uo pipefail
wine_run="$1"
program="$2"
library="$3"
work="$4"
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
publish="$root/tools/publish-update.sh"

export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
# shellcheck source=../wine_e2e_session.sh
source "$root/tests/wine_e2e_session.sh"
begin_wine_e2e "$wine_run" "$work" || exit 1

drive_c="$WINEPREFIX/drive_c"
install="$drive_c/NomikuPublish"
install_win='C:\NomikuPublish\Nomiku.exe'
install_pattern='NomikuPublish.Nomiku\.exe'
share_root="$work/share"
share="$share_root/!application/!latest"
package="$share/Nomiku_Metriva"
rm -rf "$share_root" "$work/releases" "$install"
mkdir -p "$share" "$install"

mkdir -p "$WINEPREFIX/dosdevices/unc/127.0.0.1"
ln -sfn "$share_root" "$WINEPREFIX/dosdevices/unc/127.0.0.1/share"
set_enable_lua() {
  "$wine_run" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' \
    /v EnableLUA /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
set_enable_lua 0

# Two releases whose files differ by a trailing mark (Windows ignores data after the image).
for r in A B; do
  mkdir -p "$work/releases/$r"
  { cat "$program"; printf 'RELEASE-%s' "$r"; } >"$work/releases/$r/Nomiku.exe"
  { cat "$library"; printf 'RELEASE-%s' "$r"; } >"$work/releases/$r/Vexal.dll"
  printf 'Nomiku guide, release %s\r\n' "$r" >"$work/releases/$r/Nomiku.txt"
done
# share_is <release> [<folder>]: the folder holds exactly that release under the share's names.
share_is() {
  local r="$work/releases/$1" folder="${2:-$package}"
  cmp -s "$r/Nomiku.exe" "$folder/Nomiku.ex\$" && cmp -s "$r/Vexal.dll" "$folder/Vexal.dll" &&
    cmp -s "$r/Nomiku.txt" "$folder/Nomiku.txt" &&
    [ "$(ls -A "$folder" | sort | tr '\n' ' ')" = 'Nomiku.ex$ Nomiku.txt Vexal.dll ' ]
}
# one_of <file>: the share's file is release A's or release B's, whole.
one_of() {
  local name="$1" source="$1"
  [ "$name" = 'Nomiku.ex$' ] && source=Nomiku.exe
  cmp -s "$package/$name" "$work/releases/A/$source" || cmp -s "$package/$name" "$work/releases/B/$source"
}

program_running() { pgrep -f "$install_pattern" >/dev/null; }
installed_is() {
  cmp -s "$work/releases/$1/Nomiku.exe" "$install/Nomiku.exe" &&
    cmp -s "$work/releases/$1/Vexal.dll" "$install/Vexal.dll"
}
# A client start that finds a newer release: the program ends with exit code 1, the script
# replaces the files and starts the program again.
client_updates_to() {
  timeout 120 "$wine_run" "$install_win"
  local code=$?
  [ "$code" -eq 1 ] || fail "exit code $code, expected 1 after starting the update to $1"
  wait_for 60 installed_is "$1" || fail "the client was not updated to release $1"
  wait_for 60 main_window_shown || fail "the updated client shows no window"
  close_program || fail "the updated client did not end"
}

echo "== 1: first publish"
output="$(bash "$publish" "$share" "$work/releases/A" 2>&1)" || fail "publishing A failed: $output"
echo "$output"
share_is A || fail "the share does not hold release A: $(ls -A "$package")"
grep -q 'Nomiku.ex\$' <<<"$output" || fail "the publisher did not say what it published"
[ -e "$package.previous" ] && fail "a previous release appeared on an empty share"

# A share whose package has an "x86" folder: the program reads that folder, so the release goes
# there.
x86_share="$work/share-x86"
rm -rf "$x86_share"
mkdir -p "$x86_share/Nomiku_Metriva/x86"
bash "$publish" "$x86_share" "$work/releases/A" >/dev/null 2>&1 || fail "publishing into x86 failed"
share_is A "$x86_share/Nomiku_Metriva/x86" || fail "the release did not go into the x86 folder"

echo "== 2: interrupted publishes"
# Stand-ins for cp and mv that end the publisher at a chosen point, as a kill -9 would.
shims="$work/shims"
mkdir -p "$shims"
cat >"$shims/cp" <<'SHIM'
#!/bin/bash
# Writes half of the library's temporary file, then kills the publisher.
if [[ "${@: -1}" == *.Vexal.dll.publishing-* ]]; then
  head -c "$(($(stat -c %s "${@: -2:1}") / 2))" "${@: -2:1}" >"${@: -1}"
  kill -9 "$PPID"
  exit 1
fi
exec /bin/cp "$@"
SHIM
cat >"$shims/mv" <<'SHIM'
#!/bin/bash
# Renames the library into place, then kills the publisher before the next file.
/bin/mv "$@" || exit 1
[[ "${@: -1}" == */Nomiku_Metriva/Vexal.dll ]] && kill -9 "$PPID"
exit 0
SHIM
chmod +x "$shims/cp" "$shims/mv"
PATH="$shims/cp-only:$PATH"
mkdir -p "$shims/cp-only" && ln -sf "$shims/cp" "$shims/cp-only/cp"
bash "$publish" "$share" "$work/releases/B" >/dev/null 2>&1 && fail "the killed publish reported success"
for f in 'Nomiku.ex$' Vexal.dll Nomiku.txt; do one_of "$f" || fail "$f is half written after a kill"; done
cmp -s "$package/Vexal.dll" "$work/releases/A/Vexal.dll" || fail "the half-written library replaced A's"
PATH="${PATH#"$shims/cp-only:"}"
mkdir -p "$shims/mv-only" && ln -sf "$shims/mv" "$shims/mv-only/mv"
PATH="$shims/mv-only:$PATH" bash "$publish" "$share" "$work/releases/B" >/dev/null 2>&1 &&
  fail "the killed publish reported success"
for f in 'Nomiku.ex$' Vexal.dll Nomiku.txt; do one_of "$f" || fail "$f is half written after a kill"; done
cmp -s "$package/Vexal.dll" "$work/releases/B/Vexal.dll" || fail "the library was not published first"
cmp -s "$package/Nomiku.ex\$" "$work/releases/A/Nomiku.exe" || fail "the program was published before the library"
bash "$publish" "$share" "$work/releases/B" >/dev/null 2>&1 || fail "the second publish of B failed"
share_is B || fail "the second publish did not complete release B: $(ls -A "$package")"
share_is A "$package.previous" || fail "release A is not kept as the previous release"

echo "== 3: a client takes the published release"
cp "$work/releases/A/Nomiku.exe" "$install/Nomiku.exe"
cp "$work/releases/A/Vexal.dll" "$install/Vexal.dll"
touch -d '2020-01-01 12:00' "$install/Nomiku.exe" "$install/Vexal.dll"
client_updates_to B

echo "== 4: rollback"
output="$(bash "$publish" --rollback "$share" 2>&1)" || fail "the rollback failed: $output"
echo "$output"
share_is A || fail "the rollback did not restore release A: $(ls -A "$package")"
share_is B "$package.previous" || fail "release B is not kept after the rollback"
# The client took B less than a minute ago; let its files look older, as after a while.
touch -d '2020-01-01 12:00' "$install/Nomiku.exe" "$install/Vexal.dll"
client_updates_to A

[ "$status" -eq 0 ] && echo "PASSED"
exit $status
