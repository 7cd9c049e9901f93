#!/bin/bash
# End-to-end test of the release files under Wine and Xvfb, in a Wine prefix of its own:
#   release:   tools/make-dist.sh, with a throw-away certificate made here, signs both binaries,
#              the installer and its uninstaller (signatures verified); it refuses a version the
#              binaries do not carry;
#   archive:   it holds exactly Nomiku.exe, Vexal.dll, Nomiku.txt and Licenses.txt (the licence
#              notices of the libraries linked into the binaries, winpthreads among them, also at
#              the guide's end), and the program unpacked from it computes;
#   installer: an older installer (version 1.0.0) in silent mode installs into the 32-bit
#              program-files folder with its Start-menu shortcuts (program and guide, their
#              targets read from the .lnk files), the licences and its "Apps & features" entry;
#              this build's installer, given another folder while the old program runs, closes
#              the program, removes the old copy and its folder and installs in the new folder
#              with a signed uninstaller that describes itself as the uninstaller; the older
#              installer then refuses the downgrade; a Nomiku that does not close makes the
#              installer fail and change nothing; the installed program computes; the silent
#              removal, while the program runs, closes it and has removed the files (the
#              uninstaller too), the shortcuts and the entry when it returns, and leaves the
#              settings file and a file of the user's; an installation into a folder that cannot
#              be written fails and registers nothing, and clears the uninstallers' copies that
#              earlier removals left in the temporary folder.
# The installer is a 32-bit program; where 32-bit programs are emulated its starts are slow (the
# test reports their times). The program inside may be the 64-bit build.
#
# Usage: release_test.sh <wine-run.sh> <build folder> <compute_check.exe> <timeout.exe> <work folder>
set -uo pipefail
wine_run="$1"
build="$2"
compute_check="$3"
sleeper="$4"
work="$5"
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."

# No menu entries or file associations outside the prefix.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
rm -rf "$work/dist" "$work/old"
# shellcheck source=../wine_e2e_session.sh
source "$root/tests/wine_e2e_session.sh"
begin_wine_e2e "$wine_run" "$work" || exit 1

drive_c="$WINEPREFIX/drive_c"
user_dir="$(ls "$drive_c/users" | grep -v -x Public | head -n1)"
settings="$drive_c/users/$user_dir/AppData/Roaming/Morivane/Nomiku.ini"
cp "$compute_check" "$drive_c/compute_check.exe"
# compute_check.exe <Windows path of Nomiku.exe>: computes in the program's window.
computes() { timeout 120 "$wine_run" 'C:\compute_check.exe' "$1"; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
echo "== release files, signed"
# A throw-away code-signing certificate.
keys="$work/signing"
rm -rf "$keys"
mkdir -p "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/key.pem" -out "$keys/cert.pem" -days 2 \
  -subj "/CN=Nomiku test signing" -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 ||
  { echo "openssl could not make a certificate" >&2; exit 1; }
signed() { osslsigncode verify -CAfile "$keys/cert.pem" -in "$1" >/dev/null 2>&1; }
NOMIKU_SIGN_CERT="$keys/cert.pem" NOMIKU_SIGN_KEY="$keys/key.pem" \
  bash "$root/tools/make-dist.sh" "$build" "$work/dist" >/dev/null || exit 1
stage="$work/dist/Nomiku-$version-win32"
for f in "$stage/Nomiku.exe" "$stage/Vexal.dll" "$work/dist/Nomiku-$version-setup.exe"; do
  signed "$f" || fail "${f##*/} carries no signature that verifies"
done
# A signature that does not match the file does not verify.
cp "$stage/Vexal.dll" "$work/tampered.dll"
printf 'x' >>"$work/tampered.dll"
signed "$work/tampered.dll" && fail "a changed file still verifies"
# Binaries of one version are not wrapped as another.
bash "$root/tools/make-dist.sh" "$build" "$work/dist" --version 9.8.7 >/dev/null 2>&1 &&
  fail "make-dist.sh wrapped the binaries as version 9.8.7"
[ -e "$work/dist/Nomiku-9.8.7-setup.exe" ] && fail "make-dist.sh wrote an installer for 9.8.7"

echo "== release binaries"
# Stripped, and needing no library beyond those that come with Windows.
objdump_tool="$(sed -n 's/^CMAKE_OBJDUMP:[A-Z]*=//p' "$build/CMakeCache.txt")"
system_libraries=" $(echo advapi32.dll comctl32.dll comdlg32.dll dwmapi.dll gdi32.dll icmp.dll \
  imm32.dll iphlpapi.dll kernel32.dll mpr.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll \
  shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll) "
for binary in Nomiku.exe Vexal.dll; do
  headers="$("$objdump_tool" -h -p "$stage/$binary")" || fail "$binary cannot be read"
  grep -q ' \.debug_info ' <<<"$headers" && fail "$binary still carries its debug information"
  [ -s "$work/dist/Nomiku-$version-debug/$binary.debug" ] || fail "no debug information kept for $binary"
  for dll in $(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z'); do
    [[ "$system_libraries" == *" $dll "* ]] || fail "$binary needs $dll, which Windows does not ship"
  done
done

echo "== archive"
archive="$work/dist/Nomiku-$version-win32.zip"
listing="$(unzip -Z1 "$archive" | sort | tr '\n' ' ')"
[ "$listing" = "Licenses.txt Nomiku.exe Nomiku.txt Vexal.dll " ] || fail "the archive holds: $listing"
# licensed <file>: the notices of winpthreads and the GCC runtime libraries are in it.
licensed() {
  grep -q 'mingw-w64-libraries/winpthreads' "$1" && grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$1" &&
    grep -q 'Lockless Inc' "$1"
}
licensed "$stage/Licenses.txt" || fail "Licenses.txt lacks the notices of the linked libraries"
# The guide ends with the same notices (Licenses.txt without its byte-order mark).
tail -c "$(($(stat -c %s "$stage/Licenses.txt") - 3))" "$stage/Nomiku.txt" |
  cmp -s - <(tail -c +4 "$stage/Licenses.txt") || fail "the guide does not end with the licence notices"
rm -rf "$drive_c/NomikuPortable"
mkdir -p "$drive_c/NomikuPortable"
unzip -q "$archive" -d "$drive_c/NomikuPortable" || fail "the archive does not unpack"
computes 'C:\NomikuPortable\Nomiku.exe' || fail "the unpacked program does not compute"
rm -rf "$drive_c/NomikuPortable"
rm -f "$settings"

echo "== installer"
# An older release: the same files with a trailing mark (Windows ignores data after the image).
old="$work/old"
mkdir -p "$old"
for f in Nomiku.exe Vexal.dll Nomiku.txt Licenses.txt; do
  { cat "$stage/$f"; printf 'NOMIKU-OLD-RELEASE'; } >"$old/$f"
done
bash "$root/tools/make-installer.sh" "$wine_run" 1.0.0 Morivane "$old" "$build/generated/nomiku.ico" \
  "$drive_c/Nomiku-1.0.0-setup.exe" || exit 1
cp "$work/dist/Nomiku-$version-setup.exe" "$drive_c/Nomiku-new-setup.exe"

# The 32-bit installer writes into the 32-bit views: on 64-bit Windows the "(x86)" folder and
# the registry's Wow6432Node.
if [ -d "$drive_c/Program Files (x86)" ]; then
  folder="$drive_c/Program Files (x86)/Nomiku"
  installed_win='C:\Program Files (x86)\Nomiku\Nomiku.exe'
  key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Nomiku'
else
  folder="$drive_c/Program Files/Nomiku"
  installed_win='C:\Program Files\Nomiku\Nomiku.exe'
  key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Nomiku'
fi
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Nomiku.lnk"
value() {
  "$wine_run" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
guide_shortcut="${shortcut%/*}/Nomiku Guide.lnk"
# same_files <release> [<installed folder>]
same_files() {
  local f
  for f in Nomiku.exe Vexal.dll Nomiku.txt Licenses.txt; do
    cmp -s "$1/$f" "${2:-$folder}/$f" || return 1
  done
}
# leads_to <shortcut> <Windows path>: the shortcut starts that file.
leads_to() {
  local target
  target="$(python3 "$here/shortcut_target.py" "$1")" || return 1
  [ "${target,,}" = "${2,,}" ] || { echo "$1 leads to $target" >&2; return 1; }
}
program_running() { own_process 'Nomiku\.exe'; }
# run_installer <what> <Windows path> <arguments...>: runs it, reports its time; sets $code.
run_installer() {
  local what="$1" started=$SECONDS
  shift
  timeout 900 "$wine_run" "$@"
  code=$?
  echo "$what: exit code $code, $((SECONDS - started)) s"
}
# start_program <Windows path>: starts it and waits for its window.
start_program() {
  "$wine_run" "$1" >/dev/null 2>&1 &
  wait_for 120 main_window_shown || fail "the program $1 shows no window"
}
rm -rf "$folder" "$shortcut" "$guide_shortcut" "$drive_c/NomikuElsewhere" "$drive_c/Stubborn"
"$wine_run" reg delete "$key" /f >/dev/null 2>&1

run_installer "silent installation" 'C:\Nomiku-1.0.0-setup.exe' /S
[ "$code" -eq 0 ] || fail "the installer ended with $code"
same_files "$old" || fail "the files in $folder are not the installed release's"
[ -f "$folder/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
leads_to "$shortcut" "$installed_win" || fail "the shortcut does not lead to the installed program"
leads_to "$guide_shortcut" "${installed_win%.exe}.txt" || fail "no Start-menu shortcut to the guide"
licensed "$folder/Licenses.txt" || fail "the licence notices are not installed"
[ "$(value DisplayVersion)" = "1.0.0" ] || fail "DisplayVersion is '$(value DisplayVersion)'"
[ "$(value DisplayName)" = "Nomiku" ] || fail "DisplayName is '$(value DisplayName)'"
[ "$(value Publisher)" = "Morivane" ] || fail "Publisher is '$(value Publisher)'"
[[ "$(value DisplayIcon)" == *'Nomiku\Nomiku.exe,0' ]] || fail "DisplayIcon is '$(value DisplayIcon)'"
[[ "$(value UninstallString)" == *'Nomiku\Uninstall.exe"' ]] ||
  fail "UninstallString is '$(value UninstallString)'"
[ -n "$(value EstimatedSize)" ] || fail "no EstimatedSize"

echo "== upgrade into another folder while the old program runs"
start_program "$installed_win"
elsewhere="$drive_c/NomikuElsewhere"
run_installer "silent upgrade into C:\\NomikuElsewhere" 'C:\Nomiku-new-setup.exe' /S '/D=C:\NomikuElsewhere'
[ "$code" -eq 0 ] || fail "the upgrade ended with $code"
program_running && fail "the running program was not closed"
close_program >/dev/null
same_files "$stage" "$elsewhere" || fail "the new folder does not hold this release"
[ -e "$folder" ] && fail "the old installation (or its folder) was left"
[ "$(find "$drive_c" -iname Nomiku.exe -path '*Nomiku*' ! -path '*NomikuPortable*' | wc -l)" -eq 1 ] ||
  fail "more than one installed Nomiku.exe"
[ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion after the upgrade: '$(value DisplayVersion)'"
[ "$(value InstallLocation)" = 'C:\NomikuElsewhere' ] || fail "InstallLocation is '$(value InstallLocation)'"
leads_to "$shortcut" 'C:\NomikuElsewhere\Nomiku.exe' || fail "the shortcut does not lead to the new folder"
leads_to "$guide_shortcut" 'C:\NomikuElsewhere\Nomiku.txt' || fail "the guide's shortcut was not renewed"
signed "$elsewhere/Uninstall.exe" || fail "the installed uninstaller carries no signature that verifies"
description="$(python3 "$root/tools/pe-version-info.py" "$elsewhere/Uninstall.exe" |
  sed -n 's/^string FileDescription //p')"
[ "$description" = "Nomiku $version Uninstaller" ] ||
  fail "the uninstaller describes itself as '$description'"
folder="$elsewhere"
installed_win='C:\NomikuElsewhere\Nomiku.exe'

echo "== downgrade"
run_installer "older installer over a newer version" 'C:\Nomiku-1.0.0-setup.exe' /S
[ "$code" -eq 4 ] || fail "the downgrade ended with $code, expected 4"
same_files "$stage" || fail "the refused downgrade changed the files"
[ "$(value DisplayVersion)" = "$version" ] || fail "the refused downgrade changed DisplayVersion"

echo "== a Nomiku that does not close"
# A program named Nomiku.exe without a window: asked to close, it keeps running.
mkdir -p "$drive_c/Stubborn"
cp "$sleeper" "$drive_c/Stubborn/Nomiku.exe"
"$wine_run" 'C:\Stubborn\Nomiku.exe' /t 600 >/dev/null 2>&1 &
wait_for 120 program_running || fail "the stand-in did not start"
printf 'changed' >>"$folder/Nomiku.txt"
run_installer "installation while Nomiku does not close" 'C:\Nomiku-new-setup.exe' /S
[ "$code" -eq 3 ] || fail "the installer ended with $code, expected 3"
tail -c 7 "$folder/Nomiku.txt" | grep -qx changed || fail "the failed installation changed the files"
"$wine_run" taskkill /f /im Nomiku.exe >/dev/null 2>&1
wait_for 30 program_ended || fail "the stand-in did not end"
cp "$stage/Nomiku.txt" "$folder/Nomiku.txt"

computes "$installed_win" || fail "the installed program does not compute"
[ -f "$settings" ] || fail "the program wrote no settings file at $settings"
echo "a file of the user's" >"$folder/notes.txt"

echo "== removal while the program runs"
start_program "$installed_win"
run_installer "silent removal" 'C:\NomikuElsewhere\Uninstall.exe' /S '_?=C:\NomikuElsewhere'
[ "$code" -eq 0 ] || fail "the removal ended with $code"
program_running && fail "the running program was not closed"
close_program >/dev/null
# All done when the uninstaller has returned.
for f in Nomiku.exe Vexal.dll Nomiku.txt Licenses.txt Uninstall.exe; do
  [ -e "$folder/$f" ] && fail "$f was left"
done
[ -e "$shortcut" ] && fail "the shortcut was left"
[ -e "$guide_shortcut" ] && fail "the guide's shortcut was left"
[ -n "$(value DisplayName)" ] && fail "the uninstall entry was left"
[ -f "$settings" ] || fail "the settings file was removed"
[ -f "$folder/notes.txt" ] || fail "the user's own file in the program folder was removed"

echo "== no right to write the folder"
# Nothing can be created below /proc, whoever runs the installer.
run_installer "installation into an unwritable folder" 'C:\Nomiku-new-setup.exe' /S '/D=Z:\proc\NomikuTest'
[ "$code" -ne 0 ] || fail "the installation that wrote nothing ended with 0"
[ -n "$(value DisplayName)" ] && fail "the failed installation left an uninstall entry"
[ -e "$shortcut" ] && fail "the failed installation left a shortcut"
# Each run clears the copies earlier removals left in the temporary folder.
leftovers="$(find "$drive_c/users/$user_dir/Temp" -maxdepth 1 -iname '~nsu*.tmp' | wc -l)"
[ "$leftovers" -eq 0 ] || fail "$leftovers copies of uninstallers were left in the temporary folder"

[ "$status" -eq 0 ] && echo "PASSED"
exit $status
