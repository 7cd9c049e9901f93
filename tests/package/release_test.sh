#!/bin/bash
# End-to-end test of the release files under Wine and Xvfb, in a Wine prefix of its own:
#   archive:   tools/make-dist.sh writes the portable archive; it holds exactly Nomiku.exe,
#              Vexal.dll and Nomiku.txt, and the program unpacked from it computes;
#   installer: an older installer (version 1.0.0) in silent mode installs into the 32-bit
#              program-files folder with its Start-menu shortcut and its "Apps & features" entry;
#              this build's installer upgrades it in place; the installed program computes; the
#              uninstaller removes the files, the shortcut and the entry, and leaves the settings
#              file and a file of the user's in the program folder.
# The installer is a 32-bit program; where 32-bit programs are emulated its starts are slow,
# so the test starts it three times only (install, upgrade, uninstall) and reports their times.
# The program inside may be the 64-bit build (it runs at full speed there).
#
# Usage: release_test.sh <wine-run.sh> <build folder> <compute_check.exe> <work folder>
set -uo pipefail
wine_run="$1"
build="$2"
compute_check="$3"
work="$4"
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
bash "$root/tools/make-dist.sh" "$build" "$work/dist" >/dev/null || exit 1
stage="$work/dist/Nomiku-$version-win32"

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
[ "$listing" = "Nomiku.exe Nomiku.txt Vexal.dll " ] || fail "the archive holds: $listing"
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
for f in Nomiku.exe Vexal.dll Nomiku.txt; do
  { cat "$stage/$f"; printf 'NOMIKU-OLD-RELEASE'; } >"$old/$f"
done
makensis -V2 -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DMAKER=Morivane -DSTAGE="$old" \
  -DICON="$build/generated/nomiku.ico" -DOUTFILE="$drive_c/Nomiku-1.0.0-setup.exe" \
  "$root/installer/nomiku.nsi" || exit 1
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
same_files() {
  local f
  for f in Nomiku.exe Vexal.dll Nomiku.txt; do cmp -s "$1/$f" "$folder/$f" || return 1; done
}
rm -rf "$folder" "$shortcut"
"$wine_run" reg delete "$key" /f >/dev/null 2>&1

started=$SECONDS
timeout 900 "$wine_run" 'C:\Nomiku-1.0.0-setup.exe' /S
code=$?
echo "silent installation: exit code $code, $((SECONDS - started)) s"
[ "$code" -eq 0 ] || fail "the installer ended with $code"
same_files "$old" || fail "the files in $folder are not the installed release's"
[ -f "$folder/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
shortcut_texts="$(strings -a "$shortcut"; strings -a -el "$shortcut")"
grep -q 'Nomiku\\Nomiku\.exe' <<<"$shortcut_texts" ||
  fail "the shortcut does not lead to the installed program"
[ "$(value DisplayVersion)" = "1.0.0" ] || fail "DisplayVersion is '$(value DisplayVersion)'"
[ "$(value DisplayName)" = "Nomiku" ] || fail "DisplayName is '$(value DisplayName)'"
[ "$(value Publisher)" = "Morivane" ] || fail "Publisher is '$(value Publisher)'"
[[ "$(value DisplayIcon)" == *'Nomiku\Nomiku.exe,0' ]] || fail "DisplayIcon is '$(value DisplayIcon)'"
[[ "$(value UninstallString)" == *'Nomiku\Uninstall.exe"' ]] ||
  fail "UninstallString is '$(value UninstallString)'"
[ -n "$(value EstimatedSize)" ] || fail "no EstimatedSize"

started=$SECONDS
timeout 900 "$wine_run" 'C:\Nomiku-new-setup.exe' /S
code=$?
echo "silent upgrade: exit code $code, $((SECONDS - started)) s"
[ "$code" -eq 0 ] || fail "the upgrade ended with $code"
same_files "$stage" || fail "the upgrade did not replace the files in place"
[ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion after the upgrade: '$(value DisplayVersion)'"
[ "$(find "$drive_c" -iname Nomiku.exe -path '*Program Files*' | wc -l)" -eq 1 ] ||
  fail "more than one installed Nomiku.exe"

computes "$installed_win" || fail "the installed program does not compute"
[ -f "$settings" ] || fail "the program wrote no settings file at $settings"
echo "a file of the user's" >"$folder/notes.txt"

# The uninstaller copies itself to the temporary folder and runs from there; wait for it.
started=$SECONDS
timeout 900 "$wine_run" "${installed_win%Nomiku.exe}Uninstall.exe" /S
uninstalled() { [ ! -e "$folder/Uninstall.exe" ] && [ -z "$(value DisplayName)" ]; }
for _ in $(seq 600); do
  uninstalled && break
  sleep 1
done
echo "silent removal: $((SECONDS - started)) s"
for f in Nomiku.exe Vexal.dll Nomiku.txt Uninstall.exe; do
  [ -e "$folder/$f" ] && fail "$f was left"
done
[ -e "$shortcut" ] && fail "the shortcut was left"
[ -n "$(value DisplayName)" ] && fail "the uninstall entry was left"
[ -f "$settings" ] || fail "the settings file was removed"
[ -f "$folder/notes.txt" ] || fail "the user's own file in the program folder was removed"

[ "$status" -eq 0 ] && echo "PASSED"
exit $status
