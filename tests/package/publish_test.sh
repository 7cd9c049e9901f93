#!/bin/bash
# End-to-end test of tools/publish-update.sh, with the self-update under Wine and Xvfb. The client
# is a build whose update server is 127.0.0.1; its share \\127.0.0.1\share is a local folder
# mapped through the prefix's dosdevices/unc (as in tests/update/update_e2e.sh).
#
# Each case is a function case_<NN>_<what it checks>, described beside it. A case makes its own
# share (one that starts from what another case published takes the same steps through
# share_with), so that it passes alone, in any order and after any other case. A run takes the
# cases named on its command line (all of them, in order, without names) one after another, each
# in a folder of its own (<work folder>/<case> when one case is named, else
# <work folder>/run/<case>), so that runs side by side never see each other; the publisher's
# temporary files stay in that folder. The releases the cases publish are made once, in
# <work folder>/releases (by the fixture test publish_update_e2e.setup under CTest, else by the
# first run that finds them missing or made from other binaries). The one case that starts the
# client has a Wine prefix (a copy of the template prefix <work folder>/template) and a private
# display of its own. CTest runs each case as a test of its own, publish_update_e2e.<case>, from
# the names --list prints.
#
# Every run signs with the test site's key (made for the build folder, given as
# NOMIKU_PUBLISH_KEY), whose public key the client carries.
#
# Usage: publish_test.sh --list
#          prints the names of the cases, one a line.
#        publish_test.sh --setup <wine-run.sh> <program.exe> <library.dll> <work folder>
#                        <site key (PEM)>
#          makes the releases and the template prefix (each kept while made from the same files).
#        publish_test.sh <wine-run.sh> <program.exe> <library.dll> <work folder> <site key (PEM)>
#                        [case...]
#          runs the cases, each given by its name or its number (e.g. 05).
# shellcheck disable=SC2317  # the cases and their helpers are called by name or through others
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
publish="$root/tools/publish-update.sh"
# shellcheck source=../../tools/product-names.sh
source "$root/tools/product-names.sh"
# shellcheck source=../wine_e2e_session.sh
source "$root/tests/wine_e2e_session.sh"
# shellcheck source=package_e2e.sh
source "$here/package_e2e.sh"
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="

# ---- The releases, made once ------------------------------------------------------------------

# make_releases: the releases the cases publish, in $releases: A, B and C, whose files differ by
# a trailing mark (Windows ignores data after the image), and copies of A with one file changed.
# Kept while made from the same program, library and script. Under a lock, so that runs started
# together make them once.
make_releases() {
  local made_from
  mkdir -p "$work_root" || return 1
  made_from="$(cat "$program" "$library" "$0" | sha256sum)"
  (
    flock 9 || exit 1
    [ "$(cat "$releases/.made-from" 2>/dev/null)" = "$made_from" ] && exit 0
    rm -rf "$releases"
    for r in A B C; do
      mkdir -p "$releases/$r"
      { cat "$program"; printf 'RELEASE-%s' "$r"; } >"$releases/$r/$NOMIKU_PROGRAM_FILE"
      { cat "$library"; printf 'RELEASE-%s' "$r"; } >"$releases/$r/$NOMIKU_LIBRARY_FILE"
      printf 'Nomiku guide, release %s\r\n' "$r" >"$releases/$r/$NOMIKU_GUIDE_FILE"
    done
    # A program built without an update server: the recorded server's text is blanked.
    release_like serverless "i=b.index($(utf16 'UpdateServer')); v=$(utf16 127.0.0.1); j=b.index(v, i); assert j-i < 40; b=b[:j]+bytes(len(v))+b[j+len(v):]" "$NOMIKU_PROGRAM_FILE" &&
      # A library of another version: the fixed version information's file version changed.
      release_like mismatched "i=b.index(bytes.fromhex('bd04effe')); b=b[:i+12]+bytes([9,0])+b[i+14:]" "$NOMIKU_LIBRARY_FILE" &&
      release_like empty "b=b''" "$NOMIKU_GUIDE_FILE" &&
      release_like truncated "b=b[:-20480]" "$NOMIKU_PROGRAM_FILE" || exit 1
    printf '%s\n' "$made_from" >"$releases/.made-from"
  ) 9>"$releases.lock"
}
# release_like <name> <python statement on the bytes b of the file> <file>: a copy of release A
# with one file changed.
release_like() {
  local dir="$releases/$1"
  rm -rf "$dir"
  cp -r "$releases/A" "$dir"
  /usr/bin/python3 -c "import sys; p=sys.argv[1]; b=open(p,'rb').read(); $2; open(p,'wb').write(b)" "$dir/$3"
}
utf16() { /usr/bin/python3 -c "import sys; print(repr(sys.argv[1].encode('utf-16-le')))" "$1"; }

# ---- Every case's set-up ----------------------------------------------------------------------

# begin_case <case>: the case's folder (made anew), its share, the publisher's temporary folder
# and the stand-ins for the commands that change files.
begin_case() {
  work="$run_folder/$1"
  clear_case_folder "$work"
  share_root="$work/share"
  share="$share_root/!application/!latest"
  package="$share/$NOMIKU_UPDATE_PACKAGE_FOLDER"
  publisher_tmp="$work/publisher-tmp"
  mkdir -p "$share" "$publisher_tmp" || return 1
  # Anything else that asks for a temporary file does so in the case's folder too.
  export TMPDIR="$publisher_tmp"
  site_public_key="$work/site-public.pem"
  openssl pkey -in "$NOMIKU_PUBLISH_KEY" -pubout -out "$site_public_key" || return 1
  make_shims
}

# end_case: ends the client's programs and removes the work folders of the publisher runs that
# were killed (each a copy of a release); the folder of a case that passed goes entirely.
end_case() {
  end_wine_case
  rm -rf "${publisher_tmp:?}"/*
  [ "$status" -ne 0 ] || clear_case_folder "$work"
}

# publisher <arguments...>: one run of tools/publish-update.sh, its temporary files in the case's
# folder.
publisher() { TMPDIR="$publisher_tmp" bash "$publish" "$@"; }

# Stand-ins for the commands that change files: the Nth call (counted over all of them, in the
# file $shims/count) kills the publisher whose process ID is in $shims/pid, as kill -9 would; a
# copy is killed halfway through writing. With $shims/slow present, each copy takes a second.
make_shims() {
  shims="$work/shims"
  mkdir -p "$shims/bin" || return 1
  for command in cp mv rm touch mkdir; do
    cat >"$shims/bin/$command" <<SHIM
#!/bin/bash
shims="$shims"
real=/bin/$command
[ -x "\$real" ] || real=/usr/bin/$command
if [ "$command" = cp ] && [ -e "\$shims/slow" ]; then sleep 1; fi
if [ -e "\$shims/kill-at" ]; then
  count=\$((\$(cat "\$shims/count" 2>/dev/null || echo 0) + 1))
  echo "\$count" >"\$shims/count"
  if [ "\$count" -eq "\$(cat "\$shims/kill-at")" ]; then
    if [ "$command" = cp ] && [ -f "\${@: -2:1}" ]; then
      head -c "\$((\$(stat -c %s "\${@: -2:1}") / 2))" "\${@: -2:1}" >"\${@: -1}"
    fi
    kill -9 "\$(cat "\$shims/pid")"
    exit 1
  fi
fi
exec "\$real" "\$@"
SHIM
    chmod +x "$shims/bin/$command" || return 1
  done
}
# run_shimmed <publisher arguments...>: one run with the stand-ins; its exit code.
run_shimmed() {
  (PATH="$shims/bin:$PATH" TMPDIR="$publisher_tmp" bash -c 'echo $$ >"$0/pid"; exec bash "$@"' "$shims" "$publish" "$@" \
    >>"$shims/log" 2>&1; exit $?) 2>/dev/null
}

# begin_client: for the case that starts the client: its Wine prefix and display, the client's
# folder, the share mapped as \\127.0.0.1\share, user account control off.
begin_client() {
  begin_wine_case "$wine_run" "$work_root/template" "$work" || return 1
  drive_c="$WINEPREFIX/drive_c"
  install="$drive_c/NomikuPublish"
  install_win="C:\\NomikuPublish\\$NOMIKU_PROGRAM_FILE"
  install_pattern="NomikuPublish.${NOMIKU_PROGRAM_FILE//./\\.}"
  mkdir -p "$install" "$WINEPREFIX/dosdevices/unc/127.0.0.1" || return 1
  ln -sfn "$share_root" "$WINEPREFIX/dosdevices/unc/127.0.0.1/share"
  set_enable_lua 0
}
set_enable_lua() {
  "$wine_run" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' \
    /v EnableLUA /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# ---- Helpers of the cases ---------------------------------------------------------------------

# share_is <release> [<folder>]: the folder holds exactly that release under the share's names,
# with its manifest.
share_is() {
  local r="$releases/$1" folder="${2:-$package}"
  cmp -s "$r/$NOMIKU_PROGRAM_FILE" "$folder/$NOMIKU_PACKAGE_PROGRAM_FILE" &&
    cmp -s "$r/$NOMIKU_LIBRARY_FILE" "$folder/$NOMIKU_LIBRARY_FILE" &&
    cmp -s "$r/$NOMIKU_GUIDE_FILE" "$folder/$NOMIKU_GUIDE_FILE" && manifest_agrees "$folder" &&
    [ "$(names_in "$folder")" = "$published_names" ]
}
# manifest_agrees <folder>: the manifest names each published file with its size and SHA-256,
# and the program's version (and, after a rollback, the version it replaced), as the self-update
# reads it, and carries a signature of the site's key over all that.
manifest_agrees() {
  local folder="$1" name expected text
  expected="Nomiku release manifest 2
version $program_version"
  text="$(cat "$folder/$NOMIKU_MANIFEST_FILE" 2>/dev/null)" || return 1
  if [ "$(sed -n 3p <<<"$text")" = "rollback-of $program_version" ]; then
    expected+="
rollback-of $program_version"
  fi
  for name in "$NOMIKU_LIBRARY_FILE" "$NOMIKU_GUIDE_FILE" "$NOMIKU_PACKAGE_PROGRAM_FILE"; do
    expected+="
$(sha256sum <"$folder/$name" | cut -d' ' -f1) $(stat -c %s "$folder/$name") $name"
  done
  [ "$(sed '$d' <<<"$text")" = "$expected" ] && manifest_signed "$folder/$NOMIKU_MANIFEST_FILE"
}
# manifest_signed <file>: its last line is a valid signature of the lines before it.
manifest_signed() {
  local signature="$work/manifest.sig"
  sed -n '$s/^signature //p' "$1" |
    /usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.stdin.read().strip()))' \
      >"$signature" 2>/dev/null || return 1
  sed '$d' "$1" | openssl dgst -sha256 -verify "$site_public_key" -signature "$signature" \
    >/dev/null 2>&1
}
# one_of <file>: the share's file is whole, that of release A, B or C.
one_of() {
  local name="$1" source="$1" r
  [ "$name" = "$NOMIKU_PACKAGE_PROGRAM_FILE" ] && source="$NOMIKU_PROGRAM_FILE"
  for r in A B C; do cmp -s "$package/$name" "$releases/$r/$source" && return 0; done
  return 1
}
# share_whole: every file on the share is whole, and a manifest, when there is one, agrees.
share_whole() {
  local f
  for f in "$NOMIKU_PACKAGE_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE" "$NOMIKU_GUIDE_FILE"; do
    [ ! -e "$package/$f" ] || one_of "$f" || return 1
  done
  [ ! -e "$package/$NOMIKU_MANIFEST_FILE" ] || manifest_agrees "$package"
}
# share_clean: nothing beside the package and its previous release.
share_clean() {
  local listing
  listing="$(names_in "$share")"
  [ "$listing" = "$NOMIKU_UPDATE_PACKAGE_FOLDER $NOMIKU_UPDATE_PACKAGE_FOLDER.previous " ] ||
    [ "$listing" = "$NOMIKU_UPDATE_PACKAGE_FOLDER " ]
}
# share_with <current> [<previous>]: a fresh share after publishing <previous> (when given), then
# <current> (made once in the case's folder, then copied).
share_with() {
  local saved="$work/saved-shares/$1${2:+-after-$2}" r
  if [ ! -d "$saved" ]; then
    rm -rf "$share"
    mkdir -p "$share"
    for r in ${2:+"$2"} "$1"; do
      publisher "$share" "$releases/$r" >/dev/null 2>&1 || { fail "setting up the share failed"; break; }
    done
    mkdir -p "$saved"
    cp -a "$share/." "$saved"
  fi
  rm -rf "$share"
  mkdir -p "$share"
  cp -a "$saved/." "$share"
}
# release_in <folder>: which release the folder holds (by its program file).
release_in() {
  local r
  for r in A B C; do
    cmp -s "$1/$NOMIKU_PACKAGE_PROGRAM_FILE" "$releases/$r/$NOMIKU_PROGRAM_FILE" && { echo "$r"; return; }
  done
}

# (Only the client of this case's prefix: runs of this test side by side use the same paths.)
program_running() { own_process "$install_pattern"; }
installed_is() {
  cmp -s "$releases/$1/$NOMIKU_PROGRAM_FILE" "$install/$NOMIKU_PROGRAM_FILE" &&
    cmp -s "$releases/$1/$NOMIKU_LIBRARY_FILE" "$install/$NOMIKU_LIBRARY_FILE"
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

# kill_every_step <setup> <current> <previous> <arguments...>: for N = 1, 2... sets up the share,
# kills the run at its Nth step and runs it again, which must leave <current> on the share and
# <previous> kept. For even N the next run is the other kind instead, and the previous release
# must be the one live before the current one: after a publish of B over A (previous C), a
# rollback restores A when the publish had put B on the share before it was killed, else C (A
# is then the live release), keeping the other; after a rollback from B to A (previous A), a
# publish of C keeps A as previous when the rollback had put A on the share, else B.
kill_every_step() {
  local setup="$1" current="$2" previous="$3" n=1 code expected kept
  shift 3
  while :; do
    $setup
    echo "$n" >"$shims/kill-at"
    echo 0 >"$shims/count"
    run_shimmed "$@"
    code=$?
    rm -f "$shims/kill-at"
    [ "$(cat "$shims/count")" -lt "$n" ] && break # the run completed before step N
    [ "$code" -ne 0 ] || fail "the run killed at step $n reported success"
    share_whole || fail "killed at step $n ($*): a file is not whole, or the manifest disagrees"
    if [ $((n % 2)) -eq 1 ]; then
      publisher "$@" >/dev/null 2>&1 || fail "killed at step $n ($*): the next run failed"
      if ! { share_is "$current" && share_is "$previous" "$package.previous"; }; then
        fail "killed at step $n ($*): the next run did not complete it: $(ls -A "$share")"
      fi
    elif [ "$1" = --rollback ]; then
      expected=B
      if share_is A; then expected=A; fi
      publisher "$share" "$releases/C" >/dev/null 2>&1 ||
        fail "killed at step $n ($*): the next publish failed"
      if ! { share_is C && share_is "$expected" "$package.previous"; }; then
        fail "killed at step $n ($*): the next publish kept $(release_in "$package.previous"), not $expected"
      fi
    else
      expected=C
      kept=A
      if share_is B; then expected=A; kept=B; fi
      publisher --rollback "$share" >/dev/null 2>&1 ||
        fail "killed at step $n ($*): the next rollback failed"
      share_is "$expected" ||
        fail "killed at step $n ($*): the next rollback restored $(release_in "$package"), not $expected"
      share_is "$kept" "$package.previous" ||
        fail "killed at step $n ($*): the next rollback kept $(release_in "$package.previous"), not $kept"
    fi
    share_clean || fail "killed at step $n ($*): left on the share: $(ls -A "$share")"
    n=$((n + 1))
  done
  echo "$* killed at each of its $((n - 1)) steps"
  [ "$n" -gt 10 ] || fail "the stand-ins saw only $((n - 1)) steps of $*"
}
share_A_after_C() { share_with A C; }
share_B_after_A() { share_with B A; }

# ---- The cases --------------------------------------------------------------------------------

# Publishing release A into an empty share: the layout the program reads, a manifest that agrees
# with the files, no temporary files (into Nomiku_Metriva\x86 where the share has that folder).
case_01_first_publish() {
  local output x86_share
  output="$(publisher "$share" "$releases/A" 2>&1)" || fail "publishing A failed: $output"
  echo "$output"
  share_is A || fail "the share does not hold release A with its manifest: $(ls -A "$package")"
  grep -qF "$NOMIKU_PACKAGE_PROGRAM_FILE" <<<"$output" || fail "the publisher did not say what it published"
  [ -e "$package.previous" ] && fail "a previous release appeared on an empty share"
  share_clean || fail "the publisher left files on the share: $(ls -A "$share")"

  # A share whose package has an "x86" folder: the program reads that folder, so the release goes
  # there.
  x86_share="$work/share-x86"
  mkdir -p "$x86_share/$NOMIKU_UPDATE_PACKAGE_FOLDER/x86"
  publisher "$x86_share" "$releases/A" >/dev/null 2>&1 || fail "publishing into x86 failed"
  share_is A "$x86_share/$NOMIKU_UPDATE_PACKAGE_FOLDER/x86" || fail "the release did not go into the x86 folder"
}

# Refused releases (a program without update server, program and library of different versions,
# an empty file), on the share of the first publish: non-zero exit, the share unchanged.
case_02_refused_releases() {
  local r output
  share_with A
  for r in serverless:'without an update server' mismatched:'both must be the same' empty:'is empty'; do
    output="$(publisher "$share" "$releases/${r%%:*}" 2>&1)" &&
      fail "the ${r%%:*} release was published"
    grep -q "${r#*:}" <<<"$output" || fail "no reason given for refusing the ${r%%:*} release: $output"
    share_is A || fail "refusing the ${r%%:*} release changed the share"
    share_clean || fail "refusing the ${r%%:*} release left files: $(ls -A "$share")"
  done
}

# Publishing B over A keeps A as the previous release; publishing B again keeps A.
case_03_previous_release() {
  share_with A
  publisher "$share" "$releases/B" >/dev/null 2>&1 || fail "publishing B failed"
  if ! { share_is B && share_is A "$package.previous"; }; then
    fail "B published, A not kept as the previous release"
  fi
  publisher "$share" "$releases/B" >/dev/null 2>&1 || fail "publishing B again failed"
  if ! { share_is B && share_is A "$package.previous"; }; then fail "publishing B twice lost release A"; fi
}

# Two publishers at once: never an empty file or a mixed set on the share, and exit codes that
# say what happened (both publish one after the other; with no waiting allowed, the second stops
# and says so).
case_04_two_publishers_at_once() {
  local first second f output
  share_with A B
  touch "$shims/slow"
  rm -f "$shims/kill-at"
  run_shimmed "$share" "$releases/B" &
  first=$!
  wait_for 60 test -e "$package.lock" || fail "the first publisher took no lock"
  run_shimmed "$share" "$releases/C" &
  second=$!
  # (The test's own display server may be a background job too: the two runs are asked by their
  # ids.)
  while kill -0 "$first" 2>/dev/null || kill -0 "$second" 2>/dev/null; do
    for f in "$package"/*; do
      [ -s "$f" ] || [ ! -e "$f" ] || { fail "an empty file appeared on the share: $f"; break 2; }
    done
    sleep 0.1
  done
  wait "$first" || fail "the first of two publishers failed: $(cat "$shims/log")"
  wait "$second" || fail "the second of two publishers failed: $(cat "$shims/log")"
  share_is C || fail "after two publishers the share does not hold the last one's release"
  share_is B "$package.previous" || fail "after two publishers the previous release is not the first one's"
  share_clean || fail "two publishers left files on the share: $(ls -A "$share")"
  # Without waiting: the second run stops, says why, and changes nothing.
  share_with A B
  : >"$shims/log"
  run_shimmed "$share" "$releases/B" &
  first=$!
  wait_for 60 test -e "$package.lock" || fail "the first publisher took no lock"
  output="$(NOMIKU_PUBLISH_LOCK_WAIT=0 publisher "$share" "$releases/C" 2>&1)" &&
    fail "a publisher that could not wait reported success"
  grep -q 'another publish is running' <<<"$output" || fail "no reason given: $output"
  wait "$first" || fail "the publisher that held the lock failed: $(cat "$shims/log")"
  share_is B || fail "the publisher that could not wait changed the share"
  rm -f "$shims/slow"
}

# A kill at every step of a publish of B over A: every file stays whole, a manifest present
# always agrees with the files, and the next run (the same one, or a rollback) completes
# correctly, leaving nothing else on the share.
case_05_publish_killed_at_every_step() {
  kill_every_step share_A_after_C B A "$share" "$releases/B"
}

# A kill at every step of a rollback from B to A: the same, the next run being the rollback again
# or a publish; a rollback always restores the release live before the current one, and keeps
# the current one.
case_06_rollback_killed_at_every_step() {
  kill_every_step share_B_after_A A B --rollback "$share"
}

# A client with older files takes B from the share; a rollback right after (within a minute) puts
# A back, its manifest marked as the rollback of B, and the client, started again at once, takes
# A.
case_07_client_takes_release_and_rollback() {
  local output
  begin_client || { fail "no Wine prefix or display for the client"; return; }
  share_with B A
  cp "$releases/A/$NOMIKU_PROGRAM_FILE" "$install/$NOMIKU_PROGRAM_FILE"
  cp "$releases/A/$NOMIKU_LIBRARY_FILE" "$install/$NOMIKU_LIBRARY_FILE"
  touch -d '2020-01-01 12:00' "$install/$NOMIKU_PROGRAM_FILE" "$install/$NOMIKU_LIBRARY_FILE"
  client_updates_to B

  # The client took B a moment ago; the rollback must still reach it.
  output="$(publisher --rollback "$share" 2>&1)" || fail "the rollback failed: $output"
  echo "$output"
  share_is A || fail "the rollback did not restore release A: $(ls -A "$package")"
  share_is B "$package.previous" || fail "release B is not kept after the rollback"
  grep -qx "rollback-of $program_version" "$package/$NOMIKU_MANIFEST_FILE" ||
    fail "the rollback's manifest does not name the release it replaced"
  client_updates_to A
}

# A rollback with nothing to roll back to says so and changes nothing.
case_08_rollback_without_previous_release() {
  local output
  share_with B A
  publisher --rollback "$share" >/dev/null 2>&1 || fail "the rollback to A failed"
  rm -rf "$package.previous"
  output="$(publisher --rollback "$share" 2>&1)" && fail "a rollback without a previous release reported success"
  grep -q 'no previous release' <<<"$output" || fail "no reason given for the impossible rollback: $output"
  share_is A || fail "the impossible rollback changed the share"
}

# No key (none given, or a file that is not there), or a key of another kind: the publisher
# refuses before it touches the share.
case_09_no_key() {
  local way output
  share_with B A
  for way in "env -u NOMIKU_PUBLISH_KEY" "env NOMIKU_PUBLISH_KEY=$work/no-such-key.pem"; do
    output="$($way TMPDIR="$publisher_tmp" bash "$publish" "$share" "$releases/C" 2>&1)" &&
      fail "published without a key ($way)"
    grep -q 'signing key' <<<"$output" || fail "no reason given for refusing to publish: $output"
    if ! { share_is B && share_is A "$package.previous"; }; then
      fail "a publish without a key changed the share"
    fi
    share_clean || fail "a publish without a key left files: $(ls -A "$share")"
  done
  # A key of another kind is refused too.
  openssl genrsa -out "$work/rsa-key.pem" 2048 2>/dev/null
  output="$(publisher --key "$work/rsa-key.pem" "$share" "$releases/C" 2>&1)" &&
    fail "published with an RSA key"
  share_is B || fail "a publish with an RSA key changed the share"
}

# Damaged or half-made releases: a program with 20 KB cut from its end (its version information
# intact), and a release with a signed program, an unsigned library and no guide, are refused;
# the share is unchanged.
case_10_damaged_or_half_made_releases() {
  local output halfmade="$work/halfmade"
  share_with B A
  /usr/bin/python3 "$root/tools/pe-version-info.py" "$releases/truncated/$NOMIKU_PROGRAM_FILE" >/dev/null ||
    fail "the truncated program lost its version information (the case shows nothing)"
  output="$(publisher "$share" "$releases/truncated" 2>&1)" &&
    fail "a program with 20 KB cut from its end was published"
  grep -q 'not a complete Windows image' <<<"$output" || fail "no reason given for the cut program: $output"
  share_is B || fail "refusing the cut program changed the share"
  # A signed program beside an unsigned library and no guide: what a failed signing leaves.
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/sign-key.pem" -out "$work/sign-cert.pem" \
    -days 2 -subj '/CN=Nomiku test signing' >/dev/null 2>&1 || fail "no test certificate"
  mkdir -p "$halfmade"
  osslsigncode sign -certs "$work/sign-cert.pem" -key "$work/sign-key.pem" \
    -in "$releases/A/$NOMIKU_PROGRAM_FILE" -out "$halfmade/$NOMIKU_PROGRAM_FILE" >/dev/null 2>&1 ||
    fail "cannot sign the test program"
  cp "$releases/A/$NOMIKU_LIBRARY_FILE" "$halfmade/$NOMIKU_LIBRARY_FILE"
  output="$(publisher "$share" "$halfmade" 2>&1)" && fail "a half-made release was published"
  grep -qF "guide $NOMIKU_GUIDE_FILE is missing" <<<"$output" || fail "no reason given for the missing guide: $output"
  cp "$releases/A/$NOMIKU_GUIDE_FILE" "$halfmade/$NOMIKU_GUIDE_FILE"
  output="$(publisher "$share" "$halfmade" 2>&1)" &&
    fail "a release with a signed program and an unsigned library was published"
  grep -qF "$NOMIKU_LIBRARY_FILE carries no signature" <<<"$output" || fail "no reason given for the unsigned library: $output"
  if ! { share_is B && share_is A "$package.previous"; }; then
    fail "refusing a half-made release changed the share"
  fi
  [ -f "$package/$NOMIKU_GUIDE_FILE" ] || fail "the guide went from the share"
}

# Locks: a live lock of a run on another machine with the same host name is not taken over; a run
# whose lock is taken over while it copies stops without touching the share again (non-zero exit,
# no manifest of a mixed set, every file whole).
case_11_locks() {
  local output first
  share_with B A
  # A live run on another machine with the same host name (its lock refreshed just now).
  mkdir -p "$package.lock"
  printf 'run other-run\nhost %s\nmachine 0123456789abcdef0123456789abcdef\nboot x\npid 1\nstart 1\nsince now\n' \
    "$(hostname)" >"$package.lock/owner"
  output="$(NOMIKU_PUBLISH_LOCK_WAIT=2 publisher "$share" "$releases/C" 2>&1)" &&
    fail "the live lock of another machine with the same host name was taken over"
  grep -q 'another publish is running' <<<"$output" || fail "no reason given: $output"
  share_is B || fail "the run that found a live lock changed the share"
  rm -rf "$package.lock"
  # The lock taken over while a slow run copies: the run stops, the share stays whole.
  touch "$shims/slow"
  rm -f "$shims/kill-at"
  : >"$shims/log"
  run_shimmed "$share" "$releases/C" &
  first=$!
  wait_for 60 grep -q 'Publishing' "$shims/log" || fail "the slow run did not start publishing"
  sleep 1.5
  mv -T "$package.lock" "$work/taken-lock"
  mkdir -p "$package.lock"
  printf 'run thief\nhost elsewhere\nmachine fedcba9876543210fedcba9876543210\nboot y\npid 1\nstart 1\nsince now\n' \
    >"$package.lock/owner"
  wait "$first" && fail "the run whose lock was taken over reported success"
  grep -q 'taken over' "$shims/log" || fail "the run did not say that its lock was taken over: $(cat "$shims/log")"
  share_whole || fail "a file on the share is not whole, or a manifest disagrees, after the lock was taken over"
  case "$(names_in "$package.lock")" in
    '' | 'owner ') ;;
    *) fail "the run wrote into the lock of another run" ;;
  esac
  rm -rf "$package.lock" "$work/taken-lock"
  rm -f "$shims/slow"
}

# ---- Main -------------------------------------------------------------------------------------

e2e_mode "${1:-}"
[ "$mode" = run ] || shift
[ "$#" -ge 5 ] || e2e_usage
wine_run="$1"
program="$2"
library="$3"
work_root="$(realpath -m "$4")"
export NOMIKU_PUBLISH_KEY="$5"
shift 5
releases="$work_root/releases"
if [ "$mode" = setup ]; then
  [ "$#" -eq 0 ] || e2e_usage
  make_releases || { echo "cannot make the releases in $releases" >&2; exit 1; }
  make_template "$wine_run" "$work_root/template" ||
    { echo "cannot make the template prefix in $work_root/template" >&2; exit 1; }
  exit 0
fi
select_cases "$@"
if [ "${#selected[@]}" -eq 1 ]; then run_folder="$work_root"; else run_folder="$work_root/run"; fi
make_releases || { echo "cannot make the releases in $releases" >&2; exit 1; }
# The names on the share after a publish, in the order names_in lists them.
published_names="$(printf '%s\n' "$NOMIKU_PACKAGE_PROGRAM_FILE" "$NOMIKU_MANIFEST_FILE" \
  "$NOMIKU_GUIDE_FILE" "$NOMIKU_LIBRARY_FILE" | sort | tr '\n' ' ')"
# The version of the releases' program (all of them carry the same).
program_version="$(/usr/bin/python3 "$root/tools/pe-version-info.py" "$program" | sed -n 's/^version //p')"
[[ "$program_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || { fail "no version read from $program"; exit 1; }
run_cases "${selected[@]}"
[ "$status" -eq 0 ] && echo "PASSED"
exit $status
