#!/bin/bash
# End-to-end test of the release files under Wine and Xvfb: what tools/make-dist.sh makes (the
# signed binaries, the portable archive, the installer and the MSI package), and the installer
# and the MSI package at work.
#
# Each case is a function case_<NN>_<what it checks>, described beside it, in a Wine prefix of
# its own (a copy of the template prefix <work folder>/template) on a private display, so that
# it passes alone, in any order and after any other case; a case that starts from an
# installation another case makes takes the same steps through a shared helper. A case whose
# steps each start from the last one's result (install, upgrade, remove) is one case with steps.
# What every case reads is made once, in <work folder>/shared (by the fixture test
# release_e2e.setup under CTest, else by the first run that finds it missing or made from other
# files): the release files, made by tools/make-dist.sh with a throw-away CA's chain made here
# (root, intermediate and the code-signing certificate; the file holds the certificate and the
# intermediate, the root is the machine's trusted one), an older release (version 1.0.0: the
# same files with a trailing mark) with its installer and MSI package, and the Japanese locale
# for Wine's code pages. A run takes the cases named on its command line (all of them, in order,
# without names) one after another, each in a folder of its own (<work folder>/<case> when one
# case is named, else <work folder>/run/<case>). CTest runs each case as a test of its own,
# release_e2e.<case>, from the names --list prints.
#
# The installer is a 32-bit program; where 32-bit programs are emulated its starts are slow (the
# test reports their times). The program inside may be the 64-bit build.
#
# Usage: release_test.sh --list
#          prints the names of the cases, one a line.
#        release_test.sh --setup <wine-run.sh> <build folder> <compute_check.exe> <timeout.exe>
#                        <release_probe.exe> <work folder>
#          makes what the cases share (kept while made from the same files).
#        release_test.sh <wine-run.sh> <build folder> <compute_check.exe> <timeout.exe>
#                        <release_probe.exe> <work folder> [case...]
#          runs the cases, each given by its name or its number (e.g. 05).
# shellcheck disable=SC2317  # the cases and their helpers are called by name or through others
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
# shellcheck source=../../tools/product-names.sh
source "$root/tools/product-names.sh"
# shellcheck source=../wine_e2e_session.sh
source "$root/tests/wine_e2e_session.sh"
# shellcheck source=package_e2e.sh
source "$here/package_e2e.sh"
# No menu entries or file associations outside the prefix.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="

# ---- What the cases share, made once ----------------------------------------------------------

# made_from: a digest of everything the shared files are made from: the build's files, the tools
# and the installer's sources, this script and Wine's version.
made_from() {
  {
    cat "$build/bin/$NOMIKU_PROGRAM_FILE" "$build/bin/$NOMIKU_LIBRARY_FILE" \
      "$build/bin/$NOMIKU_GUIDE_FILE" "$build/generated/nomiku.ico" "$root/tools"/* \
      "$root/installer"/* "$root/cmake/product_names.cmake" "$0"
    echo "$version"
    "$wine_run" --version
  } 2>/dev/null | sha256sum
}

# make_shared: makes $shared unless it was made from the same files. Under a lock, so that runs
# started together make it once.
make_shared() {
  local digest
  mkdir -p "$work_root" || return 1
  make_template "$wine_run" "$work_root/template" ||
    { echo "cannot make the template prefix in $work_root/template" >&2; return 1; }
  digest="$(made_from)"
  (
    flock 9 || exit 1
    [ "$(cat "$shared/.made-from" 2>/dev/null)" = "$digest" ] && exit 0
    clear_case_folder "$shared"
    mkdir -p "$shared/tmp" || exit 1
    # tools/make-installer.sh runs a program under Wine: in a prefix of the set-up's own.
    copy_template "$work_root/template" "$shared/prefix" || exit 1
    begin_wine_e2e "$wine_run" "$shared" || exit 1
    TMPDIR="$shared/tmp" make_release_files || exit 1
    printf '%s\n' "$digest" >"$shared/.made-from"
  ) 9>"$shared.lock"
}

# make_release_files: the signed release files, the older release with its installer and MSI
# package, the Japanese locale.
make_release_files() {
  # A throw-away CA: a root (trusted by this machine for the run: SSL_CERT_FILE), an intermediate
  # and the code-signing certificate, delivered as the certificate with the intermediate.
  mkdir -p "$keys"
  (make_certificates) >/dev/null 2>&1 || { echo "openssl could not make the certificates" >&2; return 1; }
  SSL_CERT_FILE="$keys/root.pem" NOMIKU_SIGN_CERT="$keys/cert.pem" NOMIKU_SIGN_KEY="$keys/key.pem" \
    bash "$root/tools/make-dist.sh" "$build" "$dist" >/dev/null 2>"$shared/dist.err" ||
    { cat "$shared/dist.err" >&2; return 1; }
  # An older release: the same files with a trailing mark (Windows ignores data after the image).
  mkdir -p "$old"
  for f in "${release_files[@]}"; do
    { cat "$stage/$f"; printf 'NOMIKU-OLD-RELEASE'; } >"$old/$f"
  done
  bash "$root/tools/make-installer.sh" "$wine_run" 1.0.0 "$NOMIKU_MAKER" "$old" \
    "$build/generated/nomiku.ico" "$shared/Nomiku-1.0.0-setup.exe" || return 1
  bash "$root/tools/make-msi.sh" 1.0.0 "$NOMIKU_MAKER" "$old" "$build/generated/nomiku.ico" \
    "$shared/Nomiku-1.0.0.msi" || { fail "no MSI package of the older release"; return 1; }
  # The wizard and the uninstaller in a Japanese session: the locale compiled for Wine's code
  # pages.
  mkdir -p "$locales" && localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1
  [ -d "$locales/ja_JP.UTF-8" ] || { echo "localedef could not make ja_JP.UTF-8" >&2; return 1; }
}
make_certificates() {
  cd "$keys" || return 1
  openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 2 \
    -subj "/CN=Nomiku test root" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" &&
    openssl req -newkey rsa:2048 -nodes -keyout ca.key -out ca.csr -subj "/CN=Nomiku test CA" &&
    printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' >ca.ext &&
    openssl x509 -req -in ca.csr -CA root.pem -CAkey root.key -CAcreateserial -days 2 \
      -extfile ca.ext -out ca.pem &&
    openssl req -newkey rsa:2048 -nodes -keyout key.pem -out cert.csr -subj "/CN=Nomiku test signing" &&
    printf 'keyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >cert.ext &&
    openssl x509 -req -in cert.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
      -extfile cert.ext -out leaf.pem &&
    cat leaf.pem ca.pem >cert.pem &&
    openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 2 \
      -subj "/CN=Another certificate"
}

# ---- Every case's set-up ----------------------------------------------------------------------

# begin_case <case>: the case's folder (made anew) with its temporary folder, its Wine prefix
# holding the helper programs, the installers and the MSI packages, and the places the
# installations go to.
begin_case() {
  local user_entry
  work="$run_folder/$1"
  clear_case_folder "$work"
  mkdir -p "$work/tmp" || return 1
  export TMPDIR="$work/tmp"
  begin_wine_case "$wine_run" "$work_root/template" "$work" || return 1
  drive_c="$WINEPREFIX/drive_c"
  user_dir=""
  for user_entry in "$drive_c/users"/*; do
    [ -e "$user_entry" ] || continue
    user_entry="${user_entry##*/}"
    if [ "$user_entry" != Public ]; then user_dir="$user_entry"; break; fi
  done
  settings="$drive_c/users/$user_dir/AppData/Roaming/$NOMIKU_MAKER/Nomiku.ini"
  cp "$compute_check" "$drive_c/compute_check.exe" &&
    cp "$probe" "$drive_c/release_probe.exe" &&
    cp "$shared/Nomiku-1.0.0-setup.exe" "$drive_c/Nomiku-1.0.0-setup.exe" &&
    cp "$dist/Nomiku-$version-setup.exe" "$drive_c/Nomiku-new-setup.exe" &&
    cp "$shared/Nomiku-1.0.0.msi" "$drive_c/Nomiku-1.0.0.msi" &&
    cp "$dist/Nomiku-$version.msi" "$drive_c/Nomiku-new.msi" || return 1

  # The 32-bit installer writes into the 32-bit views: on 64-bit Windows the "(x86)" folder and
  # the registry's Wow6432Node.
  if [ -d "$drive_c/Program Files (x86)" ]; then
    folder="$drive_c/Program Files (x86)/Nomiku"
    installed_win="C:\\Program Files (x86)\\Nomiku\\$NOMIKU_PROGRAM_FILE"
    key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Nomiku'
  else
    folder="$drive_c/Program Files/Nomiku"
    installed_win="C:\\Program Files\\Nomiku\\$NOMIKU_PROGRAM_FILE"
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Nomiku'
  fi
  shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Nomiku.lnk"
  guide_shortcut="${shortcut%/*}/Nomiku Guide.lnk"
  machine_key="$key"
  user_folder="$drive_c/users/$user_dir/AppData/Local/Programs/Nomiku"
  user_shortcut="$drive_c/users/$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Nomiku.lnk"
  user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Nomiku'
  elsewhere="$drive_c/Nomiku Elsewhere"
  log_file="$drive_c/setup.log"
  code=""
}

# end_case: ends the programs of the case's prefix; the folder of a case that passed goes.
end_case() {
  end_wine_case
  [ "$status" -ne 0 ] || clear_case_folder "$work"
}

# ---- Helpers of the cases ---------------------------------------------------------------------

# compute_check.exe <Windows path of the program>: computes in the program's window.
computes() { timeout 120 "$wine_run" 'C:\compute_check.exe' "$1"; }
signed() { osslsigncode verify -ignore-cdp -CAfile "$keys/root.pem" -in "$1" >/dev/null 2>&1; }
# licensed <file>: the notices of winpthreads and the GCC runtime libraries are in it.
licensed() {
  grep -q 'mingw-w64-libraries/winpthreads' "$1" && grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$1" &&
    grep -q 'Lockless Inc' "$1"
}
value() {
  "$wine_run" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
# same_files <release> [<installed folder>]
same_files() {
  local f
  for f in "${release_files[@]}"; do
    cmp -s "$1/$f" "${2:-$folder}/$f" || return 1
  done
}
# leads_to <shortcut> <Windows path>: the shortcut starts that file.
leads_to() {
  local target
  target="$(python3 "$here/shortcut_target.py" "$1")" || return 1
  [ "${target,,}" = "${2,,}" ] || { echo "$1 leads to $target" >&2; return 1; }
}
program_running() { own_process "${NOMIKU_PROGRAM_FILE//./\\.}"; }
# run_installer <what> <Windows path> <arguments...>: runs it, reports its time; sets $code.
run_installer() {
  local what="$1" started=$SECONDS
  shift
  timeout 900 "$wine_run" "$@"
  code=$?
  echo "$what: exit code $code, $((SECONDS - started)) s"
}
# start_program <Windows path>: starts it and waits for its process and a window.
start_program() {
  local pattern
  # shellcheck disable=SC2001,SC2016  # one sed escapes a whole class; the $ in it is literal
  pattern="$(sed 's/[][\\.*^$()+?{}|]/\\&/g' <<<"$1")"
  "$wine_run" "$1" >/dev/null 2>&1 &
  if ! { wait_for 120 own_process "$pattern" && wait_for 120 main_window_shown; }; then
    fail "the program $1 shows no window"
  fi
  sleep 2
}
# entry: every value of the uninstall entry, as the registry holds it.
entry() { "$wine_run" reg query "$key" 2>/dev/null | tr -d '\r' | sort; }
# logged <text>: the last run's log (UTF-16) holds the text.
logged() { iconv -f UTF-16 -t UTF-8 "$log_file" 2>/dev/null | tr -d '\r' | grep -qF -- "$1"; }
# installed_guide <Windows path of the program>: the guide beside it.
installed_guide() { echo "${1%\\*}\\$NOMIKU_GUIDE_FILE"; }
# uninstaller_of <Windows path of the program>: the uninstaller beside it.
uninstaller_of() { echo "${1%\\*}\\Uninstall.exe"; }

# install_old_release: the older installer in silent mode with its /LOG file; true when it ended
# with exit code 0.
install_old_release() {
  rm -f "$log_file"
  run_installer "silent installation" 'C:\Nomiku-1.0.0-setup.exe' /S '/LOG=C:\setup.log'
  [ "$code" -eq 0 ]
}
# upgrade_into_another_folder: this build's installer, given C:\Nomiku Elsewhere with a quoted
# "/D=...", while the installed program and a portable copy in C:\NomikuPortable run; sets
# $code. The portable copy still runs afterwards.
upgrade_into_another_folder() {
  mkdir -p "$drive_c/NomikuPortable"
  unzip -q "$archive" -d "$drive_c/NomikuPortable" || fail "the archive does not unpack"
  start_program "C:\\NomikuPortable\\$NOMIKU_PROGRAM_FILE"
  start_program "$installed_win"
  # (The command line exactly as written: the quotes are part of it.)
  run_installer "silent upgrade into C:\\Nomiku Elsewhere" 'C:\release_probe.exe' run \
    'C:\Nomiku-new-setup.exe /S "/D=C:\Nomiku Elsewhere"'
}
# install_release, remove_release: this build's installer in silent mode into the machine's
# program folder, and its uninstaller; each sets $code.
install_release() { run_installer "installation by the installer" 'C:\Nomiku-new-setup.exe' /S; }
remove_release() { run_installer "removal" "$(uninstaller_of "$installed_win")" /S; }

# The wizard and the uninstaller in a Japanese session, driven through their buttons; the texts
# are read from their windows.
japanese() { LOCPATH="$locales" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$wine_run" "$@"; }
page_texts() { "$wine_run" 'C:\release_probe.exe' texts 2>/dev/null | tr -d '\r'; }
shows() { page_texts | grep -qF -- "$1"; }
# next_page <text of the page to come>: clicks the wizard's Next (or Install, Close) button.
click_next() { "$wine_run" 'C:\release_probe.exe' click 1 >/dev/null 2>&1; }
next_page() {
  wait_for 60 click_next || fail "the wizard's button could not be clicked"
  wait_for 120 shows "$1" || fail "the page with '$1' did not come; the wizard shows: $(page_texts | tr '\n' '|')"
}

# msi_keys: the entries of the MSI package (by product code) named Nomiku.
msi_keys() {
  local k
  for k in $("$wine_run" reg query "${key%\\Nomiku}" 2>/dev/null | tr -d '\r' | grep -F '\{'); do
    "$wine_run" reg query "$k" /v DisplayName 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ *Nomiku$' &&
      echo "$k"
  done
}
# msi_value <name>: a value of the package's entry.
msi_value() {
  local k
  k="$(msi_keys | head -n1)"
  [ -n "$k" ] && "$wine_run" reg query "$k" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

# ---- The cases --------------------------------------------------------------------------------

# The release files: tools/make-dist.sh signs both binaries, the installer and its uninstaller
# (signatures verified) and warns that they carry no time-stamp; the installer names the maker
# in its copyright; a changed file no longer verifies; make-dist.sh refuses a version the
# binaries do not carry, and a release that fails half-way (signing) leaves nothing in the output
# folder.
case_01_release_files_signed() {
  local f copyright
  grep -q 'NOMIKU_SIGN_TIMESTAMP is not set' "$shared/dist.err" ||
    fail "make-dist.sh gave no warning of signatures without a time-stamp"
  for f in "$stage/$NOMIKU_PROGRAM_FILE" "$stage/$NOMIKU_LIBRARY_FILE" "$dist/Nomiku-$version-setup.exe"; do
    signed "$f" || fail "${f##*/} carries no signature that verifies"
  done
  # A release whose signing fails half-way (a key of another certificate) leaves nothing.
  mkdir -p "$work/half"
  SSL_CERT_FILE="$keys/root.pem" NOMIKU_SIGN_CERT="$keys/cert.pem" NOMIKU_SIGN_KEY="$keys/other.key" \
    bash "$root/tools/make-dist.sh" "$build" "$work/half" >/dev/null 2>&1 &&
    fail "make-dist.sh signed with a key that is not the certificate's"
  if ! { [ -z "$(ls -A "$work/half")" ] && rm -rf "$work/half"; }; then
    fail "a failed release left in its folder: $(names_in "$work/half")"
  fi
  copyright="$(python3 "$root/tools/pe-version-info.py" "$dist/Nomiku-$version-setup.exe" |
    sed -n 's/^string LegalCopyright //p')"
  [[ "$copyright" =~ ^Copyright\ \(C\)\ [0-9]{4}\ "$NOMIKU_MAKER"$ ]] ||
    fail "the installer's copyright reads '$copyright'"
  # A signature that does not match the file does not verify.
  cp "$stage/$NOMIKU_LIBRARY_FILE" "$work/tampered.dll"
  printf 'x' >>"$work/tampered.dll"
  signed "$work/tampered.dll" && fail "a changed file still verifies"
  # Binaries of one version are not wrapped as another.
  bash "$root/tools/make-dist.sh" "$build" "$work/dist" --version 9.8.7 >/dev/null 2>&1 &&
    fail "make-dist.sh wrapped the binaries as version 9.8.7"
  [ -e "$work/dist/Nomiku-9.8.7-setup.exe" ] && fail "make-dist.sh wrote an installer for 9.8.7"
}

# The release binaries: stripped (their debug information kept beside them), and needing no
# library beyond those that come with Windows.
case_02_release_binaries() {
  local objdump_tool system_libraries binary headers dll
  objdump_tool="$(sed -n 's/^CMAKE_OBJDUMP:[A-Z]*=//p' "$build/CMakeCache.txt")"
  system_libraries=" advapi32.dll comctl32.dll comdlg32.dll dwmapi.dll gdi32.dll icmp.dll \
imm32.dll iphlpapi.dll kernel32.dll mpr.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll \
shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll "
  for binary in "$NOMIKU_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE"; do
    headers="$("$objdump_tool" -h -p "$stage/$binary")" || fail "$binary cannot be read"
    grep -q ' \.debug_info ' <<<"$headers" && fail "$binary still carries its debug information"
    [ -s "$dist/Nomiku-$version-debug/$binary.debug" ] || fail "no debug information kept for $binary"
    for dll in $(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]'); do
      [[ "$system_libraries" == *" $dll "* ]] || fail "$binary needs $dll, which Windows does not ship"
    done
  done
}

# The portable archive holds exactly the program, the library, the guide and Licenses.txt (the
# licence notices of the libraries linked into the binaries, winpthreads among them, also at the
# guide's end), and the program unpacked from it computes.
case_03_archive() {
  local listing expected
  listing="$(unzip -Z1 "$archive" | sort | tr '\n' ' ')"
  expected="$(printf '%s\n' "${release_files[@]}" | sort | tr '\n' ' ')"
  [ "$listing" = "$expected" ] || fail "the archive holds: $listing"
  licensed "$stage/Licenses.txt" || fail "Licenses.txt lacks the notices of the linked libraries"
  # The guide ends with the same notices (Licenses.txt without its byte-order mark).
  tail -c "$(($(stat -c %s "$stage/Licenses.txt") - 3))" "$stage/$NOMIKU_GUIDE_FILE" |
    cmp -s - <(tail -c +4 "$stage/Licenses.txt") || fail "the guide does not end with the licence notices"
  mkdir -p "$drive_c/NomikuPortable"
  unzip -q "$archive" -d "$drive_c/NomikuPortable" || fail "the archive does not unpack"
  computes "C:\\NomikuPortable\\$NOMIKU_PROGRAM_FILE" || fail "the unpacked program does not compute"
}

# One installation's life, each step starting from the last one's result:
#   the older installer (version 1.0.0) in silent mode installs into the 32-bit program-files
#   folder with its Start-menu shortcuts (program and guide, their targets read from the .lnk
#   files), the licences and its "Apps & features" entry (InstallDate, HelpLink), and writes what
#   it did into its /LOG file;
#   this build's installer, given another folder with a quoted "/D=..." while the old program and
#   a portable copy elsewhere run, closes the installed program only, removes the old copy and
#   its folder and installs in the new folder with a signed uninstaller that describes itself as
#   the uninstaller;
#   the older installer then refuses the downgrade; switches it cannot read are refused with exit
#   code 2; the installed program computes;
#   the silent removal with a quoted "_?=...", while the program runs, closes it and has removed
#   the files (the uninstaller too), the shortcuts and the entry when it returns, and leaves the
#   settings file and a file of the user's.
case_04_installation_upgrade_and_removal() {
  local text installed description entry_before switch f
  echo "-- silent installation"
  install_old_release || fail "the installer ended with $code"
  same_files "$old" || fail "the files in $folder are not the installed release's"
  [ -f "$folder/Uninstall.exe" ] || fail "no uninstaller"
  [ -f "$shortcut" ] || fail "no Start-menu shortcut"
  leads_to "$shortcut" "$installed_win" || fail "the shortcut does not lead to the installed program"
  leads_to "$guide_shortcut" "$(installed_guide "$installed_win")" || fail "no Start-menu shortcut to the guide"
  licensed "$folder/Licenses.txt" || fail "the licence notices are not installed"
  [ "$(value DisplayVersion)" = "1.0.0" ] || fail "DisplayVersion is '$(value DisplayVersion)'"
  [ "$(value DisplayName)" = "Nomiku" ] || fail "DisplayName is '$(value DisplayName)'"
  [ "$(value Publisher)" = "$NOMIKU_MAKER" ] || fail "Publisher is '$(value Publisher)'"
  [[ "$(value DisplayIcon)" == *"Nomiku\\$NOMIKU_PROGRAM_FILE,0" ]] || fail "DisplayIcon is '$(value DisplayIcon)'"
  [[ "$(value UninstallString)" == *'Nomiku\Uninstall.exe"' ]] ||
    fail "UninstallString is '$(value UninstallString)'"
  [ -n "$(value EstimatedSize)" ] || fail "no EstimatedSize"
  [ "$(value InstallDate)" = "$(date +%Y%m%d)" ] || fail "InstallDate is '$(value InstallDate)'"
  [ "$(value HelpLink)" = "$(installed_guide "$installed_win")" ] || fail "HelpLink is '$(value HelpLink)'"
  for text in "Wrote the new files" "Moved " "${installed_win%\\*}" "Created the shortcuts" \
    "Wrote the entry" "Exit code 0."; do
    logged "$text" || fail "the log does not say: $text"
  done

  echo "-- upgrade into another folder (quoted /D) while the old program and a portable copy run"
  upgrade_into_another_folder
  [ "$code" -eq 0 ] || fail "the upgrade ended with $code"
  own_process "Files.*Nomiku\\\\${NOMIKU_PROGRAM_FILE//./\\.}" && fail "the running program was not closed"
  own_process "NomikuPortable\\\\${NOMIKU_PROGRAM_FILE//./\\.}" || fail "the portable copy elsewhere was closed"
  close_program >/dev/null
  rm -rf "$drive_c/NomikuPortable"
  same_files "$stage" "$elsewhere" || fail "the new folder does not hold this release"
  [ -e "$folder" ] && fail "the old installation (or its folder) was left"
  installed="$(find "$drive_c" -iname "$NOMIKU_PROGRAM_FILE" -path '*Nomiku*')"
  [ "$(wc -l <<<"$installed")" -eq 1 ] || fail "more than one installed $NOMIKU_PROGRAM_FILE: $installed"
  [ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion after the upgrade: '$(value DisplayVersion)'"
  [ "$(value InstallLocation)" = 'C:\Nomiku Elsewhere' ] || fail "InstallLocation is '$(value InstallLocation)'"
  leads_to "$shortcut" "C:\\Nomiku Elsewhere\\$NOMIKU_PROGRAM_FILE" || fail "the shortcut does not lead to the new folder"
  leads_to "$guide_shortcut" "C:\\Nomiku Elsewhere\\$NOMIKU_GUIDE_FILE" || fail "the guide's shortcut was not renewed"
  signed "$elsewhere/Uninstall.exe" || fail "the installed uninstaller carries no signature that verifies"
  description="$(python3 "$root/tools/pe-version-info.py" "$elsewhere/Uninstall.exe" |
    sed -n 's/^string FileDescription //p')"
  [ "$description" = "Nomiku $version Uninstaller" ] ||
    fail "the uninstaller describes itself as '$description'"
  folder="$elsewhere"
  installed_win="C:\\Nomiku Elsewhere\\$NOMIKU_PROGRAM_FILE"

  echo "-- downgrade"
  run_installer "older installer over a newer version" 'C:\Nomiku-1.0.0-setup.exe' /S
  [ "$code" -eq 4 ] || fail "the downgrade ended with $code, expected 4"
  same_files "$stage" || fail "the refused downgrade changed the files"
  [ "$(value DisplayVersion)" = "$version" ] || fail "the refused downgrade changed DisplayVersion"

  echo "-- switches that cannot be read"
  entry_before="$(entry)"
  for switch in '"/D=C:\Unclosed Quote' '/D=Relative\Folder' '/D=""' '"/LOG=C:\no such folder\x.log"'; do
    run_installer "installation with $switch" 'C:\release_probe.exe' run "C:\\Nomiku-new-setup.exe /S $switch"
    [ "$code" -eq 2 ] || fail "the installation with $switch ended with $code, expected 2"
  done
  [ "$(entry)" = "$entry_before" ] || fail "a refused switch changed the entry"
  same_files "$stage" || fail "a refused switch changed the files"

  computes "$installed_win" || fail "the installed program does not compute"
  [ -f "$settings" ] || fail "the program wrote no settings file at $settings"
  echo "a file of the user's" >"$folder/notes.txt"

  echo "-- removal (quoted _?=) while the program runs"
  start_program "$installed_win"
  rm -f "$log_file"
  run_installer "silent removal" 'C:\release_probe.exe' run \
    '"C:\Nomiku Elsewhere\Uninstall.exe" /S /LOG=C:\setup.log "_?=C:\Nomiku Elsewhere"'
  [ "$code" -eq 0 ] || fail "the removal ended with $code"
  program_running && fail "the running program was not closed"
  close_program >/dev/null
  # All done when the uninstaller has returned.
  for f in "${release_files[@]}" Uninstall.exe; do
    [ -e "$folder/$f" ] && fail "$f was left"
  done
  [ -e "$shortcut" ] && fail "the shortcut was left"
  [ -e "$guide_shortcut" ] && fail "the guide's shortcut was left"
  [ -n "$(value DisplayName)" ] && fail "the uninstall entry was left"
  [ -f "$settings" ] || fail "the settings file was removed"
  [ -f "$folder/notes.txt" ] || fail "the user's own file in the program folder was removed"
  for text in "Asked $installed_win" "Removed the program's files" "Removed the entry" "Exit code 0."; do
    logged "$text" || fail "the removal's log does not say: $text"
  done
}

# An upgrade of the older installation while another program holds the library open fails with
# exit code 2 and leaves the old installation as it was (files, entry, shortcuts).
case_05_upgrade_with_library_in_use() {
  local entry_before holder left_file
  install_old_release || { fail "setting up: the older installer ended with $code"; return; }
  entry_before="$(entry)"
  "$wine_run" 'C:\release_probe.exe' hold "${installed_win%\\*}\\$NOMIKU_LIBRARY_FILE" 600 >/dev/null 2>&1 &
  holder=$!
  wait_for 60 own_process 'release_probe\.exe' || fail "the library was not held open"
  sleep 2
  rm -f "$log_file"
  run_installer "upgrade while the library is in use" 'C:\Nomiku-new-setup.exe' /S '/LOG=C:\setup.log'
  [ "$code" -eq 2 ] || fail "the upgrade with the library in use ended with $code, expected 2"
  same_files "$old" || fail "the failed upgrade changed the installed files"
  [ "$(entry)" = "$entry_before" ] || fail "the failed upgrade changed the entry"
  leads_to "$shortcut" "$installed_win" || fail "the failed upgrade changed the shortcut"
  [ -f "$folder/Uninstall.exe" ] || fail "the failed upgrade removed the uninstaller"
  for left_file in "$folder"/~*; do
    if [ -e "$left_file" ]; then
      fail "the failed upgrade left $(names_in "$folder")"
      break
    fi
  done
  logged "$NOMIKU_LIBRARY_FILE" || fail "the log does not name the file in use"
  kill "$holder" 2>/dev/null
  "$wine_run" taskkill /f /im release_probe.exe >/dev/null 2>&1
  wait "$holder" 2>/dev/null
}

# A Nomiku of the older installation that shows a message when asked to close (its settings
# cannot be saved: a folder stands where the file goes) is asked once, named in the log, and the
# installer ends with exit code 3 and changes nothing.
case_06_nomiku_showing_a_message_when_asked_to_close() {
  local dialogs
  install_old_release || { fail "setting up: the older installer ended with $code"; return; }
  rm -rf "$settings"
  mkdir -p "$settings"
  start_program "$installed_win"
  # It says at start that its settings could not be read; that notice is answered first.
  notice_shown() { [ "$("$wine_run" 'C:\release_probe.exe' dialogs | tr -d '\r')" -ge 1 ]; }
  wait_for 30 notice_shown && "$wine_run" 'C:\release_probe.exe' answer >/dev/null 2>&1
  wait_for 30 eval '! notice_shown' || fail "the notice at start was not answered"
  rm -f "$log_file"
  run_installer "installation while Nomiku shows a message" 'C:\Nomiku-new-setup.exe' /S '/LOG=C:\setup.log'
  [ "$code" -eq 3 ] || fail "the installer ended with $code, expected 3"
  dialogs="$("$wine_run" 'C:\release_probe.exe' dialogs | tr -d '\r')"
  [ "$dialogs" = 1 ] || fail "Nomiku shows $dialogs messages, expected 1 (one request to close)"
  same_files "$old" || fail "the failed installation changed the files"
  [ "$(value DisplayVersion)" = "1.0.0" ] || fail "the failed installation changed the entry"
  logged "Did not close: $installed_win" || fail "the log does not name the Nomiku that did not close"
  "$wine_run" taskkill /f /im "$NOMIKU_PROGRAM_FILE" >/dev/null 2>&1
  wait_for 30 program_ended || fail "the program did not end"
}

# An installation for the current user (/CURRENTUSER) goes into %LOCALAPPDATA%\Programs\Nomiku
# with its entry under HKCU, is upgraded there and removed (with the folders it created) by the
# entry's QuietUninstallString.
case_07_installation_for_the_current_user() {
  local user_win quiet
  key="$user_key"
  rm -rf "${user_folder%/*}"
  "$wine_run" reg delete "$key" /f >/dev/null 2>&1
  run_installer "installation for the current user" 'C:\Nomiku-1.0.0-setup.exe' /S /CURRENTUSER
  [ "$code" -eq 0 ] || fail "the installation for the current user ended with $code"
  same_files "$old" "$user_folder" || fail "%LOCALAPPDATA%\\Programs\\Nomiku does not hold the release"
  [ "$(value DisplayVersion)" = "1.0.0" ] || fail "no entry under HKCU"
  user_win="$(value InstallLocation)"
  [[ "$user_win" == *'\AppData\Local\Programs\Nomiku' ]] || fail "InstallLocation is '$user_win'"
  leads_to "$user_shortcut" "$user_win\\$NOMIKU_PROGRAM_FILE" || fail "no shortcut in the user's Start menu"
  key="$machine_key"
  [ -n "$(value DisplayName)" ] && fail "the installation for the current user wrote an entry under HKLM"
  [ -e "$shortcut" ] && fail "the installation for the current user made a shortcut for all users"
  key="$user_key"
  run_installer "upgrade for the current user" 'C:\Nomiku-new-setup.exe' /S /CURRENTUSER
  [ "$code" -eq 0 ] || fail "the upgrade for the current user ended with $code"
  same_files "$stage" "$user_folder" || fail "the upgrade for the current user did not replace the files"
  [ "$(value InstallLocation)" = "$user_win" ] || fail "the upgrade for the current user moved to '$(value InstallLocation)'"
  [ "$(value DisplayVersion)" = "$version" ] || fail "the HKCU entry says '$(value DisplayVersion)'"
  quiet="$(value QuietUninstallString)"
  [ "$quiet" = "\"$user_win\\Uninstall.exe\" /S" ] || fail "QuietUninstallString is '$quiet'"
  run_installer "removal for the current user" "$user_win\\Uninstall.exe" /S
  [ "$code" -eq 0 ] || fail "the removal for the current user ended with $code"
  [ -e "${user_folder%/*}" ] && fail "the removal left the folders the installer made: $(find "${user_folder%/*}")"
  [ -n "$(value DisplayName)" ] && fail "the removal left the HKCU entry"
  [ -e "$user_shortcut" ] && fail "the removal left the user's shortcut"
  key="$machine_key"
}

# In a Japanese session the wizard's pages (scope, finish page with "説明書を表示する"), the
# guide's shortcut ("Nomiku 説明書") and the uninstaller's button (full-width "アンインストール")
# are Japanese, and the finish page's Run starts the program; the uninstaller removes it all.
case_08_japanese_pages() {
  local japanese_guide="${shortcut%/*}/Nomiku 説明書.lnk" wizard
  japanese 'C:\Nomiku-new-setup.exe' >/dev/null 2>&1 &
  wizard=$!
  wait_for 120 shows "次へ(&N) >" || fail "the Japanese wizard did not show: $(page_texts | tr '\n' '|')"
  next_page "Nomiku をインストールする対象:"
  if ! { shows "このコンピューターのすべてのユーザー" && shows "自分だけ"; }; then
    fail "the scope page is not in Japanese"
  fi
  next_page "インストール先のフォルダ"
  next_page "説明書を表示する"
  page_texts | grep -q 'Readme' && fail "the finish page still offers: $(page_texts | grep Readme)"
  # The guide stays closed; "Run" starts the program (through the desktop's shell, so that it has
  # the user's rights and not the installer's; Wine shows no difference in rights).
  "$wine_run" 'C:\release_probe.exe' uncheck "説明書" >/dev/null 2>&1
  wait_for 60 click_next || fail "the wizard's last button could not be clicked"
  wait "$wizard"
  wait_for 60 program_running || fail "the finish page's Run started no Nomiku"
  close_program >/dev/null
  leads_to "$japanese_guide" "$(installed_guide "$installed_win")" || fail "no shortcut named 'Nomiku 説明書' to the guide"
  [ -e "$guide_shortcut" ] && fail "a Japanese installation named the guide's shortcut in English"
  japanese "$(uninstaller_of "$installed_win")" >/dev/null 2>&1 &
  wizard=$!
  wait_for 120 shows "アンインストール(&U)" || fail "the uninstall button does not read 'アンインストール(&U)': $(page_texts | tr '\n' '|')"
  page_texts | grep -q 'ｱﾝｲﾝｽﾄｰﾙ' && fail "the uninstaller still shows half-width katakana"
  next_page "閉じる(&C)"
  wait_for 60 click_next || fail "the wizard's last button could not be clicked"
  wait "$wizard"
  [ -e "$folder" ] && fail "the Japanese removal left $(names_in "$folder")"
  [ -e "$japanese_guide" ] && fail "the removal left the Japanese guide's shortcut"
  [ -n "$(value DisplayName)" ] && fail "the Japanese removal left the entry"
}

# The MSI package (signed) is installed, upgraded from an older one and removed with msiexec /qn,
# with the files, shortcuts and entry; the installer refuses to install beside it (exit code 5),
# and it refuses to install beside the installer's installation.
case_09_msi_package() {
  local msi_menu
  signed "$dist/Nomiku-$version.msi" || fail "the MSI package carries no signature that verifies"
  run_installer "MSI installation" msiexec /i 'C:\Nomiku-1.0.0.msi' /qn
  [ "$code" -eq 0 ] || fail "msiexec /i ended with $code"
  same_files "$old" || fail "the MSI package did not install the release into $folder"
  # The package's shortcuts go into ProgramMenuFolder, which Windows makes the common Start menu
  # for a package for all users; Wine's msi makes it the user's.
  msi_menu="${shortcut%/*}"
  [ -e "$msi_menu/Nomiku.lnk" ] || msi_menu="${user_shortcut%/*}"
  leads_to "$msi_menu/Nomiku.lnk" "$installed_win" || fail "the MSI package's shortcut does not lead to the program"
  leads_to "$msi_menu/Nomiku Guide.lnk" "$(installed_guide "$installed_win")" ||
    fail "the MSI package made no shortcut to the guide"
  [ "$(msi_value DisplayVersion)" = "1.0.0" ] || fail "the MSI package's entry says '$(msi_value DisplayVersion)'"
  [ "$(msi_value Publisher)" = "$NOMIKU_MAKER" ] || fail "the MSI package's entry names '$(msi_value Publisher)'"
  [ "$(msi_value HelpLink)" = "$(installed_guide "$installed_win")" ] || fail "the MSI package's HelpLink is '$(msi_value HelpLink)'"
  run_installer "installer beside the MSI package's installation" 'C:\Nomiku-new-setup.exe' /S
  [ "$code" -eq 5 ] || fail "the installer beside the MSI package's installation ended with $code, expected 5"
  same_files "$old" || fail "the refused installer changed the MSI package's files"
  [ -n "$(value DisplayName)" ] && fail "the refused installer wrote its entry"
  run_installer "MSI upgrade" msiexec /i 'C:\Nomiku-new.msi' /qn
  [ "$code" -eq 0 ] || fail "the MSI upgrade ended with $code"
  same_files "$stage" || fail "the MSI upgrade did not replace the files"
  [ "$(msi_keys | wc -l)" -eq 1 ] || fail "after the MSI upgrade there are $(msi_keys | wc -l) entries"
  [ "$(msi_value DisplayVersion)" = "$version" ] || fail "after the MSI upgrade the entry says '$(msi_value DisplayVersion)'"
  run_installer "MSI removal" msiexec /x 'C:\Nomiku-new.msi' /qn
  [ "$code" -eq 0 ] || fail "msiexec /x ended with $code"
  [ -e "$folder" ] && fail "the MSI removal left $(names_in "$folder")"
  [ -e "$msi_menu/Nomiku.lnk" ] || [ -e "$msi_menu/Nomiku Guide.lnk" ] && fail "the MSI removal left a shortcut"
  [ -n "$(msi_keys)" ] && fail "the MSI removal left its entry"
  install_release
  [ "$code" -eq 0 ] || fail "the installer ended with $code"
  run_installer "MSI package beside the installer's installation" msiexec /i 'C:\Nomiku-new.msi' /qn
  [ "$code" -ne 0 ] || fail "the MSI package installed beside the installer's installation"
  [ -n "$(msi_keys)" ] && fail "the refused MSI package left its entry"
  if ! { same_files "$stage" && [ -f "$folder/Uninstall.exe" ]; }; then
    fail "the refused MSI package changed the installation"
  fi
  remove_release
  [ "$code" -eq 0 ] || fail "the removal ended with $code"
}

# An installation into a folder that cannot be written fails and registers nothing, and clears
# the uninstallers' copies that earlier removals left in the temporary folder (here those of an
# installation and its removal just before).
case_10_unwritable_folder() {
  local leftovers
  install_release
  [ "$code" -eq 0 ] || { fail "setting up: the installer ended with $code"; return; }
  remove_release
  [ "$code" -eq 0 ] || { fail "setting up: the removal ended with $code"; return; }
  # Nothing can be created below /proc, whoever runs the installer.
  run_installer "installation into an unwritable folder" 'C:\Nomiku-new-setup.exe' /S '/D=Z:\proc\NomikuTest'
  [ "$code" -ne 0 ] || fail "the installation that wrote nothing ended with 0"
  [ -n "$(value DisplayName)" ] && fail "the failed installation left an uninstall entry"
  [ -e "$shortcut" ] && fail "the failed installation left a shortcut"
  # Each run clears the copies earlier removals left in the temporary folder.
  leftovers="$(find "$drive_c/users/$user_dir/Temp" -maxdepth 1 -iname '~nsu*.tmp' | wc -l)"
  [ "$leftovers" -eq 0 ] || fail "$leftovers copies of uninstallers were left in the temporary folder"
}

# ---- Main -------------------------------------------------------------------------------------

e2e_mode "${1:-}"
[ "$mode" = run ] || shift
[ "$#" -ge 6 ] || e2e_usage
wine_run="$1"
build="$(realpath "$2")"
compute_check="$3"
# $4, <timeout.exe>, is not read: no case needs it now.
probe="$5"
work_root="$(realpath -m "$6")"
shift 6
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
release_files=("$NOMIKU_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE" "$NOMIKU_GUIDE_FILE" Licenses.txt)
shared="$work_root/shared"
keys="$shared/signing"
dist="$shared/dist"
stage="$dist/Nomiku-$version-win32"
archive="$dist/Nomiku-$version-win32.zip"
old="$shared/old"
locales="$shared/locale"
if [ "$mode" = setup ]; then
  [ "$#" -eq 0 ] || e2e_usage
  make_shared
  exit
fi
select_cases "$@"
if [ "${#selected[@]}" -eq 1 ]; then run_folder="$work_root"; else run_folder="$work_root/run"; fi
make_shared || exit 1
run_cases "${selected[@]}"
[ "$status" -eq 0 ] && echo "PASSED"
exit $status
