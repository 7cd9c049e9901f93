#!/bin/bash
# End-to-end test of tools/publish-update.sh, with the self-update under Wine and Xvfb. The client
# is a build whose update server is 127.0.0.1; its share \\127.0.0.1\share is a local folder
# mapped through the prefix's dosdevices/unc (as in tests/update/update_e2e.sh).
#   1. Publishing release A into an empty share: the layout the program reads, a manifest that
#      agrees with the files, no temporary files (into Nomiku_Metriva\x86 where the share has
#      that folder).
#   2. Refused releases (a program without update server, program and library of different
#      versions, an empty file): non-zero exit, the share unchanged.
#   3. Publishing B keeps A as the previous release; publishing B again keeps A.
#   4. Two publishers at once: never an empty file or a mixed set on the share, and exit codes
#      that say what happened (both publish one after the other; with no waiting allowed, the
#      second stops and says so).
#   5. A kill at every step of a publish and of a rollback: every file stays whole, a manifest
#      present always agrees with the files, and the next run (the same one, or the other kind)
#      completes correctly, leaving nothing else on the share; a rollback always restores the
#      release live before the current one, and keeps the current one.
#   6. A client with older files takes B from the share; a rollback right after (within a
#      minute) puts A back, its manifest marked as the rollback of B, and the client, started
#      again at once, takes A.
#   7. No key: the publisher refuses before it touches the share.
#   8. Damaged or half-made releases: a program with 20 KB cut from its end (its version
#      information intact), and a release with a signed program, an unsigned library and no
#      guide, are refused; the share is unchanged.
#   9. Locks: a live lock of a run on another machine with the same host name is not taken
#      over; a run whose lock is taken over while it copies stops without touching the share
#      again (non-zero exit, no manifest of a mixed set, every file whole).
#
# Every run signs with the test site's key (made for the build folder, given as
# NOMIKU_PUBLISH_KEY), whose public key the client carries.
#
# Usage: publish_test.sh <wine-run.sh> <program.exe> <Vexal.dll> <work folder> <site key (PEM)>
set -uo pipefail
wine_run="$1"
program="$2"
library="$3"
work="$4"
export NOMIKU_PUBLISH_KEY="$5"
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
publish="$root/tools/publish-update.sh"
# Each run of the publisher is given the test's own temporary folder, so that the work folders
# of the runs this test kills stay there and go with the test's next run.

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
rm -rf "$share_root" "$work/releases" "$work/saved-shares" "$work/publisher-tmp" "$install"
mkdir -p "$share" "$install" "$work/publisher-tmp"

mkdir -p "$WINEPREFIX/dosdevices/unc/127.0.0.1"
ln -sfn "$share_root" "$WINEPREFIX/dosdevices/unc/127.0.0.1/share"
set_enable_lua() {
  "$wine_run" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' \
    /v EnableLUA /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
set_enable_lua 0

# Releases whose files differ by a trailing mark (Windows ignores data after the image).
for r in A B C; do
  mkdir -p "$work/releases/$r"
  { cat "$program"; printf 'RELEASE-%s' "$r"; } >"$work/releases/$r/Nomiku.exe"
  { cat "$library"; printf 'RELEASE-%s' "$r"; } >"$work/releases/$r/Vexal.dll"
  printf 'Nomiku guide, release %s\r\n' "$r" >"$work/releases/$r/Nomiku.txt"
done
# release_like <name> <python statement on the bytes b of the file> <file>: a copy of release A
# with one file changed.
release_like() {
  local dir="$work/releases/$1"
  rm -rf "$dir"
  cp -r "$work/releases/A" "$dir"
  /usr/bin/python3 -c "import sys; p=sys.argv[1]; b=open(p,'rb').read(); $2; open(p,'wb').write(b)" "$dir/$3"
}
# A program built without an update server: the recorded server's text is blanked.
utf16() { /usr/bin/python3 -c "import sys; print(repr(sys.argv[1].encode('utf-16-le')))" "$1"; }
release_like serverless "i=b.index($(utf16 'UpdateServer')); v=$(utf16 127.0.0.1); j=b.index(v, i); assert j-i < 40; b=b[:j]+bytes(len(v))+b[j+len(v):]" Nomiku.exe
# A library of another version: the fixed version information's file version changed.
release_like mismatched "i=b.index(bytes.fromhex('bd04effe')); b=b[:i+12]+bytes([9,0])+b[i+14:]" Vexal.dll
release_like empty "b=b''" Nomiku.txt
release_like truncated "b=b[:-20480]" Nomiku.exe

# share_is <release> [<folder>]: the folder holds exactly that release under the share's names,
# with its manifest.
share_is() {
  local r="$work/releases/$1" folder="${2:-$package}"
  cmp -s "$r/Nomiku.exe" "$folder/Nomiku.ex\$" && cmp -s "$r/Vexal.dll" "$folder/Vexal.dll" &&
    cmp -s "$r/Nomiku.txt" "$folder/Nomiku.txt" && manifest_agrees "$folder" &&
    [ "$(names_in "$folder")" = 'Nomiku.ex$ Nomiku.manifest Nomiku.txt Vexal.dll ' ]
}
# The version of the releases' program (all of them carry the same).
program_version="$(/usr/bin/python3 "$root/tools/pe-version-info.py" "$program" | sed -n 's/^version //p')"
[[ "$program_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no version read from $program"
# manifest_agrees <folder>: the manifest names each published file with its size and SHA-256,
# and the program's version (and, after a rollback, the version it replaced), as the self-update
# reads it, and carries a signature of the site's key over all that.
site_public_key="$work/site-public.pem"
openssl pkey -in "$NOMIKU_PUBLISH_KEY" -pubout -out "$site_public_key"
manifest_agrees() {
  local folder="$1" name expected text
  expected="Nomiku release manifest 2
version $program_version"
  text="$(cat "$folder/Nomiku.manifest" 2>/dev/null)" || return 1
  if [ "$(sed -n 3p <<<"$text")" = "rollback-of $program_version" ]; then
    expected+="
rollback-of $program_version"
  fi
  for name in Vexal.dll Nomiku.txt 'Nomiku.ex$'; do
    expected+="
$(sha256sum <"$folder/$name" | cut -d' ' -f1) $(stat -c %s "$folder/$name") $name"
  done
  [ "$(sed '$d' <<<"$text")" = "$expected" ] && manifest_signed "$folder/Nomiku.manifest"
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
  [ "$name" = 'Nomiku.ex$' ] && source=Nomiku.exe
  for r in A B C; do cmp -s "$package/$name" "$work/releases/$r/$source" && return 0; done
  return 1
}
# share_whole: every file on the share is whole, and a manifest, when there is one, agrees.
share_whole() {
  local f
  for f in 'Nomiku.ex$' Vexal.dll Nomiku.txt; do
    [ ! -e "$package/$f" ] || one_of "$f" || return 1
  done
  [ ! -e "$package/Nomiku.manifest" ] || manifest_agrees "$package"
}
# share_clean: nothing beside the package and its previous release.
share_clean() {
  local listing
  listing="$(names_in "$share")"
  [ "$listing" = 'Nomiku_Metriva Nomiku_Metriva.previous ' ] || [ "$listing" = 'Nomiku_Metriva ' ]
}
# share_with <current> <previous>: a fresh share after publishing <previous>, then <current>
# (made once, then copied).
share_with() {
  local saved="$work/saved-shares/$1-after-$2"
  if [ ! -d "$saved" ]; then
    rm -rf "$share"
    mkdir -p "$share"
    if ! { TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/$2" >/dev/null 2>&1 &&
      TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/$1" >/dev/null 2>&1; }; then
      fail "setting up the share failed"
    fi
    mkdir -p "$saved"
    cp -a "$share/." "$saved"
  fi
  rm -rf "$share"
  mkdir -p "$share"
  cp -a "$saved/." "$share"
}

# shellcheck disable=SC2317  # called through close_program and wait_for
program_running() { pgrep -f "$install_pattern" >/dev/null; }
# shellcheck disable=SC2317  # called through wait_for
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
output="$(TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/A" 2>&1)" || fail "publishing A failed: $output"
echo "$output"
share_is A || fail "the share does not hold release A with its manifest: $(ls -A "$package")"
grep -q 'Nomiku.ex\$' <<<"$output" || fail "the publisher did not say what it published"
[ -e "$package.previous" ] && fail "a previous release appeared on an empty share"
share_clean || fail "the publisher left files on the share: $(ls -A "$share")"

# A share whose package has an "x86" folder: the program reads that folder, so the release goes
# there.
x86_share="$work/share-x86"
rm -rf "$x86_share"
mkdir -p "$x86_share/Nomiku_Metriva/x86"
TMPDIR="$work/publisher-tmp" bash "$publish" "$x86_share" "$work/releases/A" >/dev/null 2>&1 || fail "publishing into x86 failed"
share_is A "$x86_share/Nomiku_Metriva/x86" || fail "the release did not go into the x86 folder"

echo "== 2: refused releases"
for r in serverless:'without an update server' mismatched:'both must be the same' empty:'is empty'; do
  output="$(TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/${r%%:*}" 2>&1)" &&
    fail "the ${r%%:*} release was published"
  grep -q "${r#*:}" <<<"$output" || fail "no reason given for refusing the ${r%%:*} release: $output"
  share_is A || fail "refusing the ${r%%:*} release changed the share"
  share_clean || fail "refusing the ${r%%:*} release left files: $(ls -A "$share")"
done

echo "== 3: the previous release"
TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/B" >/dev/null 2>&1 || fail "publishing B failed"
if ! { share_is B && share_is A "$package.previous"; }; then
  fail "B published, A not kept as the previous release"
fi
TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/B" >/dev/null 2>&1 || fail "publishing B again failed"
if ! { share_is B && share_is A "$package.previous"; }; then fail "publishing B twice lost release A"; fi

# Stand-ins for the commands that change files: the Nth call (counted over all of them, in the
# file $shims/count) kills the publisher whose process ID is in $shims/pid, as kill -9 would; a
# copy is killed halfway through writing. With $shims/slow present, each copy takes a second.
shims="$work/shims"
rm -rf "$shims"
mkdir -p "$shims/bin"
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
  chmod +x "$shims/bin/$command"
done
# run_shimmed <publisher arguments...>: one run with the stand-ins; its exit code.
run_shimmed() {
  (PATH="$shims/bin:$PATH" TMPDIR="$work/publisher-tmp" bash -c 'echo $$ >"$0/pid"; exec bash "$@"' "$shims" "$publish" "$@" \
    >>"$shims/log" 2>&1; exit $?) 2>/dev/null
}

echo "== 4: two publishers at once"
share_with A B
touch "$shims/slow"
rm -f "$shims/kill-at"
run_shimmed "$share" "$work/releases/B" &
first=$!
wait_for 60 test -e "$package.lock" || fail "the first publisher took no lock"
run_shimmed "$share" "$work/releases/C" &
second=$!
# (The test's own display server is a background job too: the two runs are asked by their ids.)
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
run_shimmed "$share" "$work/releases/B" &
first=$!
wait_for 60 test -e "$package.lock" || fail "the first publisher took no lock"
output="$(NOMIKU_PUBLISH_LOCK_WAIT=0 TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/C" 2>&1)" &&
  fail "a publisher that could not wait reported success"
grep -q 'another publish is running' <<<"$output" || fail "no reason given: $output"
wait "$first" || fail "the publisher that held the lock failed: $(cat "$shims/log")"
share_is B || fail "the publisher that could not wait changed the share"
rm -f "$shims/slow"

echo "== 5: a kill at every step"
# release_in <folder>: which release the folder holds (by its program file).
release_in() {
  local r
  for r in A B C; do
    cmp -s "$1/Nomiku.ex\$" "$work/releases/$r/Nomiku.exe" && { echo "$r"; return; }
  done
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
      TMPDIR="$work/publisher-tmp" bash "$publish" "$@" >/dev/null 2>&1 || fail "killed at step $n ($*): the next run failed"
      if ! { share_is "$current" && share_is "$previous" "$package.previous"; }; then
        fail "killed at step $n ($*): the next run did not complete it: $(ls -A "$share")"
      fi
    elif [ "$1" = --rollback ]; then
      expected=B
      if share_is A; then expected=A; fi
      TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/C" >/dev/null 2>&1 ||
        fail "killed at step $n ($*): the next publish failed"
      if ! { share_is C && share_is "$expected" "$package.previous"; }; then
        fail "killed at step $n ($*): the next publish kept $(release_in "$package.previous"), not $expected"
      fi
    else
      expected=C
      kept=A
      if share_is B; then expected=A; kept=B; fi
      TMPDIR="$work/publisher-tmp" bash "$publish" --rollback "$share" >/dev/null 2>&1 ||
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
# shellcheck disable=SC2317  # called by kill_every_step
share_A_after_C() { share_with A C; }
# shellcheck disable=SC2317  # called by kill_every_step
share_B_after_A() { share_with B A; }
kill_every_step share_A_after_C B A "$share" "$work/releases/B"
kill_every_step share_B_after_A A B --rollback "$share"

echo "== 6: a client takes the release, and the rollback at once"
share_with B A
cp "$work/releases/A/Nomiku.exe" "$install/Nomiku.exe"
cp "$work/releases/A/Vexal.dll" "$install/Vexal.dll"
touch -d '2020-01-01 12:00' "$install/Nomiku.exe" "$install/Vexal.dll"
client_updates_to B

# The client took B a moment ago; the rollback must still reach it.
output="$(TMPDIR="$work/publisher-tmp" bash "$publish" --rollback "$share" 2>&1)" || fail "the rollback failed: $output"
echo "$output"
share_is A || fail "the rollback did not restore release A: $(ls -A "$package")"
share_is B "$package.previous" || fail "release B is not kept after the rollback"
grep -qx "rollback-of $program_version" "$package/Nomiku.manifest" ||
  fail "the rollback's manifest does not name the release it replaced"
client_updates_to A

# A rollback with nothing to roll back to says so and changes nothing.
share_with B A
TMPDIR="$work/publisher-tmp" bash "$publish" --rollback "$share" >/dev/null 2>&1 || fail "the rollback to A failed"
rm -rf "$package.previous"
output="$(TMPDIR="$work/publisher-tmp" bash "$publish" --rollback "$share" 2>&1)" && fail "a rollback without a previous release reported success"
grep -q 'no previous release' <<<"$output" || fail "no reason given for the impossible rollback: $output"
share_is A || fail "the impossible rollback changed the share"

echo "== 7: no key"
share_with B A
for way in "env -u NOMIKU_PUBLISH_KEY" "env NOMIKU_PUBLISH_KEY=$work/no-such-key.pem"; do
  output="$($way TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/C" 2>&1)" &&
    fail "published without a key ($way)"
  grep -q 'signing key' <<<"$output" || fail "no reason given for refusing to publish: $output"
  if ! { share_is B && share_is A "$package.previous"; }; then
    fail "a publish without a key changed the share"
  fi
  share_clean || fail "a publish without a key left files: $(ls -A "$share")"
done
# A key of another kind is refused too.
openssl genrsa -out "$work/rsa-key.pem" 2048 2>/dev/null
output="$(TMPDIR="$work/publisher-tmp" bash "$publish" --key "$work/rsa-key.pem" "$share" "$work/releases/C" 2>&1)" &&
  fail "published with an RSA key"
share_is B || fail "a publish with an RSA key changed the share"

echo "== 8: damaged or half-made releases"
share_with B A
/usr/bin/python3 "$root/tools/pe-version-info.py" "$work/releases/truncated/Nomiku.exe" >/dev/null ||
  fail "the truncated program lost its version information (the case shows nothing)"
output="$(TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/truncated" 2>&1)" &&
  fail "a program with 20 KB cut from its end was published"
grep -q 'not a complete Windows image' <<<"$output" || fail "no reason given for the cut program: $output"
share_is B || fail "refusing the cut program changed the share"
# A signed program beside an unsigned library and no guide: what a failed signing leaves.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/sign-key.pem" -out "$work/sign-cert.pem" \
  -days 2 -subj '/CN=Nomiku test signing' >/dev/null 2>&1 || fail "no test certificate"
rm -rf "$work/releases/halfmade"
mkdir -p "$work/releases/halfmade"
osslsigncode sign -certs "$work/sign-cert.pem" -key "$work/sign-key.pem" \
  -in "$work/releases/A/Nomiku.exe" -out "$work/releases/halfmade/Nomiku.exe" >/dev/null 2>&1 ||
  fail "cannot sign the test program"
cp "$work/releases/A/Vexal.dll" "$work/releases/halfmade/Vexal.dll"
output="$(TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/halfmade" 2>&1)" && fail "a half-made release was published"
grep -q 'guide Nomiku.txt is missing' <<<"$output" || fail "no reason given for the missing guide: $output"
cp "$work/releases/A/Nomiku.txt" "$work/releases/halfmade/Nomiku.txt"
output="$(TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/halfmade" 2>&1)" &&
  fail "a release with a signed program and an unsigned library was published"
grep -q 'Vexal.dll carries no signature' <<<"$output" || fail "no reason given for the unsigned library: $output"
if ! { share_is B && share_is A "$package.previous"; }; then
  fail "refusing a half-made release changed the share"
fi
[ -f "$share/Nomiku_Metriva/Nomiku.txt" ] || fail "the guide went from the share"

echo "== 9: locks"
share_with B A
# A live run on another machine with the same host name (its lock refreshed just now).
mkdir -p "$package.lock"
printf 'run other-run\nhost %s\nmachine 0123456789abcdef0123456789abcdef\nboot x\npid 1\nstart 1\nsince now\n' \
  "$(hostname)" >"$package.lock/owner"
output="$(NOMIKU_PUBLISH_LOCK_WAIT=2 TMPDIR="$work/publisher-tmp" bash "$publish" "$share" "$work/releases/C" 2>&1)" &&
  fail "the live lock of another machine with the same host name was taken over"
grep -q 'another publish is running' <<<"$output" || fail "no reason given: $output"
share_is B || fail "the run that found a live lock changed the share"
rm -rf "$package.lock"
# The lock taken over while a slow run copies: the run stops, the share stays whole.
touch "$shims/slow"
rm -f "$shims/kill-at"
: >"$shims/log"
run_shimmed "$share" "$work/releases/C" &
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

[ "$status" -eq 0 ] && echo "PASSED"
exit $status
