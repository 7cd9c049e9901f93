#!/bin/bash
# Puts a release onto a site's update share, in the layout Nomiku reads at start-up:
#   <share folder>/Nomiku_Metriva/Nomiku.ex$       the program (installed as Nomiku.exe)
#   <share folder>/Nomiku_Metriva/Vexal.dll        the library
#   <share folder>/Nomiku_Metriva/Nomiku.txt       the guide
#   <share folder>/Nomiku_Metriva/Nomiku.manifest  names, sizes and SHA-256 of the three, and
#                                                  the version, signed with the site's key
#                                                  (written last)
# (into Nomiku_Metriva/x86/ instead when the share has that folder, as the program then looks
# there). <share folder> is the update folder as this machine sees it, for example the mounted
# \\server\share\!application\!latest\.
#
#   tools/publish-update.sh [--key <PEM file>] <share folder> [<release folder>]
#   tools/publish-update.sh [--key <PEM file>] --rollback <share folder>
#
# The key is the site's ECDSA P-256 private key (default: the file NOMIKU_PUBLISH_KEY names),
# whose public key the site's program was built with; without it nothing is published. A
# rollback's manifest names the release it replaces ("rollback-of"), so that clients that took
# that newer release accept the older one.
#
# The release folder holds Nomiku.exe, Vexal.dll and Nomiku.txt; by default it is the one
# tools/package.sh made for this source's version (dist/Nomiku-<version>-win32). A program built
# without an update server, a program and library of different versions, and an empty file are
# refused: on the share they would end the clients' updates.
#
# One run at a time: a run holds the folder <package>.lock on the share (made by one rename, so
# atomically), waits for it at most NOMIKU_PUBLISH_LOCK_WAIT seconds (default 120) and then
# stops. A lock whose run has ended without removing it (on this machine: its process is gone;
# on another machine: it has not been refreshed for NOMIKU_PUBLISH_LOCK_STALE seconds, default
# 600) is taken over. A run writes its temporary files only inside its lock.
#
# A program checking the share meanwhile never sees a half-written file: each file is written
# into the lock and then renamed into place, the library and the guide before the program, the
# manifest last (the old one is removed first). Each published file is stamped at the time of
# publishing, and at least two minutes after the newest file it replaces, so that every client
# takes it (clients update when the share's files are about a minute newer than their own), also
# a client that took the replaced release a moment ago.
#
# The release that was live before the one on the share is kept beside it (<package>.previous);
# --rollback publishes it again and keeps the release it replaces there in turn. While a run
# changes the share, <package>.publishing records what it is doing and <package>.live holds the
# release that was live when it began; the previous release changes only when the run has put
# its release on the share. A run killed at any point leaves a state that the next run, publish
# or rollback, completes; a rollback that cannot restore the release live before the current one
# says so and ends with exit code 1.
set -euo pipefail

usage() {
  echo "usage: $0 [--key <PEM file>] <share folder> [<release folder>]" >&2
  echo "       $0 [--key <PEM file>] --rollback <share folder>" >&2
  exit 2
}
die() {
  echo "publish-update.sh: $*" >&2
  exit 1
}

rollback=0
key="${NOMIKU_PUBLISH_KEY:-}"
while [ $# -gt 0 ]; do
  case "$1" in
    --rollback) rollback=1; shift ;;
    --key) [ $# -ge 2 ] || usage; key="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ "$rollback" = 1 ]; then
  [ $# -eq 1 ] || usage
else
  if [ $# -lt 1 ] || [ $# -gt 2 ]; then usage; fi
fi
share="${1%/}"
[ -d "$share" ] || die "no folder $share"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=product-names.sh
source "$here/product-names.sh"
# Clients install only releases signed with the site's key: without it nothing is published.
[ -n "$key" ] ||
  die "no signing key: give the site's private key with --key <PEM file> or NOMIKU_PUBLISH_KEY"
[ -r "$key" ] || die "cannot read the signing key $key"
openssl pkey -in "$key" -noout -text 2>/dev/null | grep -q prime256v1 ||
  die "the signing key $key is not an ECDSA P-256 private key"
# Debian's Python (tools/setup.sh installs it), else the first on the path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
lock_wait="${NOMIKU_PUBLISH_LOCK_WAIT:-120}"
lock_stale="${NOMIKU_PUBLISH_LOCK_STALE:-600}"
[[ "$lock_wait" =~ ^[0-9]+$ ]] || die "NOMIKU_PUBLISH_LOCK_WAIT must be a number of seconds"
[[ "$lock_stale" =~ ^[0-9]+$ ]] || die "NOMIKU_PUBLISH_LOCK_STALE must be a number of seconds"

package="$share/$NOMIKU_UPDATE_PACKAGE_FOLDER"
if [ -d "$package/x86" ]; then package="$package/x86"; fi
previous="$package.previous"   # the release before the one on the share
marker="$package.publishing"   # what an unfinished run was doing
source_copy="$package.rollback" # the release a rollback restores, while it does so
live_copy="$package.live"      # the release live when the unfinished run began
lock="$package.lock"
# Share file names, in publishing order: the program comes last, so that a program that sees
# the new program file also sees the new library.
share_names=("$NOMIKU_LIBRARY_FILE" "$NOMIKU_GUIDE_FILE" "$NOMIKU_PACKAGE_PROGRAM_FILE")
manifest_name="$NOMIKU_MANIFEST_FILE"

work="$(mktemp -d)"
held=0
cleanup() {
  rm -rf "$work"
  if [ "$held" = 1 ] && holds_lock; then
    # Renamed away first, so that a new lock made meanwhile is never removed.
    mv -T "$lock" "$lock-done-$run_id" 2>/dev/null && rm -rf "$lock-done-$run_id"
  fi
  return 0
}
trap cleanup EXIT

# ---- The lock ----------------------------------------------------------------------------------
# Its folder for this run's files, once the lock is held.
own=""
host="$(hostname)"
# The machine, by something unique to it (two machines may share a host name): its machine ID.
machine="$(cat /etc/machine-id 2>/dev/null || cat /var/lib/dbus/machine-id 2>/dev/null || true)"
[ -n "$machine" ] || machine="$host-$(cat /proc/sys/kernel/random/boot_id 2>/dev/null || echo unknown)"
boot="$(cat /proc/sys/kernel/random/boot_id 2>/dev/null || echo unknown)"
process_start() { awk '{ print $22 }' "/proc/$1/stat" 2>/dev/null || true; }
run_id="$host-$$-$(process_start $$)-$RANDOM$RANDOM"
owner_text="run $run_id
host $host
machine $machine
boot $boot
pid $$
start $(process_start $$)
since $(date -u '+%Y-%m-%d %H:%M:%S UTC')"

holds_lock() { [ "$(cat "$lock/owner" 2>/dev/null)" = "$owner_text" ]; }
# Before each change of the share: a run whose lock was taken over stops. The lock's time stamp
# is refreshed every half minute, so that runs on other machines see this one alive.
refreshed=$SECONDS
check_lock() {
  holds_lock || die "the lock $lock was taken over by another run; stopped"
  if [ $((SECONDS - refreshed)) -ge 30 ]; then
    touch "$lock/owner"
    refreshed=$SECONDS
  fi
}
owner_field() { sed -n "s/^$1 //p" <<<"$2"; }
# lock_is_stale <owner text>: the run that made the lock has ended.
lock_is_stale() {
  local owner="$1" pid age
  if [ "$(owner_field machine "$owner")" = "$machine" ]; then
    [ "$(owner_field boot "$owner")" = "$boot" ] || return 0
    pid="$(owner_field pid "$owner")"
    [[ "$pid" =~ ^[0-9]+$ ]] || return 0
    [ -n "$(process_start "$pid")" ] || return 0
    [ "$(process_start "$pid")" = "$(owner_field start "$owner")" ] || return 0
    return 1
  fi
  age=$(($(date +%s) - $(stat -c %Y "$lock/owner" 2>/dev/null || date +%s)))
  [ "$age" -ge "$lock_stale" ]
}
# ended_lock <folder>: removes the lock of an ended run; notes what it had completed (a run killed
# after it had finished, while it let go of the lock).
ended_completed=""
ended_lock() {
  local done_file
  for done_file in "$1"/*/completed; do
    if [ -f "$done_file" ]; then ended_completed="$(cat "$done_file")"; fi
  done
  rm -rf "$1"
}
# Leftovers of runs of this machine killed while making or removing their lock.
clear_dead_lock_candidates() {
  local candidate owner
  for candidate in "$lock"-*; do
    [ -d "$candidate" ] || continue
    owner="$(cat "$candidate/owner" 2>/dev/null || true)"
    if ! { [ "$(owner_field machine "$owner")" = "$machine" ] && lock_is_stale "$owner"; }; then
      continue
    fi
    ended_lock "$candidate"
  done
}
acquire_lock() {
  local mine="$lock-new-$run_id" waited=0 owner stale_name reported=0
  mkdir -p "$(dirname "$lock")"
  mkdir "$mine"
  printf '%s\n' "$owner_text" >"$mine/owner"
  # The run's files go into a folder of its own inside the lock, which a lock taken over by
  # another run does not have: the run can then write nothing more to the share.
  mkdir "$mine/$run_id"
  while :; do
    if mv -T "$mine" "$lock" 2>/dev/null && holds_lock; then
      held=1
      clear_dead_lock_candidates
      return 0
    fi
    owner="$(cat "$lock/owner" 2>/dev/null || true)"
    if [ -n "$owner" ] && lock_is_stale "$owner"; then
      # Renamed away by one run only; if the lock changed hands meanwhile, it goes back.
      stale_name="$lock-stale-$run_id"
      if mv -T "$lock" "$stale_name" 2>/dev/null; then
        if [ "$(cat "$stale_name/owner" 2>/dev/null)" = "$owner" ]; then
          echo "Taking over the lock of an ended run ($(owner_field run "$owner"))."
          ended_lock "$stale_name"
          continue
        fi
        mv -T "$stale_name" "$lock" 2>/dev/null || true
      fi
    fi
    if [ "$waited" -ge "$lock_wait" ]; then
      rm -rf "$mine"
      die "another publish is running on $package (lock $lock: $(owner_field run "$owner"), since $(owner_field since "$owner")); gave up after $waited s"
    fi
    if [ "$reported" = 0 ]; then
      echo "Waiting for another publish on $package to end (at most $lock_wait s)..."
      reported=1
    fi
    sleep 1
    waited=$((waited + 1))
  done
}

# ---- Releases ----------------------------------------------------------------------------------
# same_release <folder> <folder>: the same files under the share's names.
same_release() {
  local name
  for name in "${share_names[@]}"; do
    if [ -f "$1/$name" ] || [ -f "$2/$name" ]; then
      cmp -s "$1/$name" "$2/$name" || return 1
    fi
  done
}
# copy_release <from> <to folder, made new>: the release's files under the share's names.
copy_release() {
  local name
  rm -rf "$2"
  mkdir -p "$2"
  for name in "${share_names[@]}" "$manifest_name"; do
    if [ -f "$1/$name" ]; then cp -p "$1/$name" "$2/$name"; fi
  done
}
# check_signatures <folder> <what> <pe-image-check.py output>: when the release is meant to be
# signed (a code-signing certificate is configured, or one of its binaries carries a signature),
# every binary carries a signature that verifies.
check_signatures() {
  local name ca
  if [ -z "${NOMIKU_SIGN_CERT:-}" ] && ! grep -q ' signed$' <<<"$3"; then return 0; fi
  ca="${NOMIKU_SIGN_CA:-${NOMIKU_SIGN_CERT:-}}"
  for name in "$NOMIKU_PACKAGE_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE"; do
    grep -qxF "$1/$name signed" <<<"$3" ||
      die "$2: $name carries no signature, but the release is signed (a half-made release?)"
  done
  command -v osslsigncode >/dev/null || die "$2: osslsigncode is needed to check the signatures"
  for name in "$NOMIKU_PACKAGE_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE"; do
    if [ -n "$ca" ]; then
      osslsigncode verify -CAfile "$ca" -in "$1/$name" >/dev/null 2>&1
    else
      osslsigncode verify -in "$1/$name" >/dev/null 2>&1
    fi || die "$2: the signature of $name does not verify"
  done
}
# check_release <folder>: refuses what would cut clients off; sets $version.
check_release() {
  local dir="$1" name info library_info server library_version
  [ -f "$dir/$NOMIKU_PACKAGE_PROGRAM_FILE" ] || die "$2: the program is missing"
  [ -f "$dir/$NOMIKU_LIBRARY_FILE" ] || die "$2: the library $NOMIKU_LIBRARY_FILE is missing"
  [ -f "$dir/$NOMIKU_GUIDE_FILE" ] ||
    die "$2: the guide $NOMIKU_GUIDE_FILE is missing (a half-made release?)"
  for name in "${share_names[@]}"; do
    [ -s "$dir/$name" ] || die "$2: $name is empty (0 bytes)"
  done
  # Whole images of the program's machine type: a file cut at its end may keep its version
  # information.
  info="$("$python" "$here/pe-image-check.py" "$dir/$NOMIKU_PACKAGE_PROGRAM_FILE" \
    "$dir/$NOMIKU_LIBRARY_FILE" 2>&1)" ||
    die "$2: not a complete Windows image: ${info##*$'\n'}"
  check_signatures "$dir" "$2" "$info"
  info="$("$python" "$here/pe-version-info.py" "$dir/$NOMIKU_PACKAGE_PROGRAM_FILE" \
    "$dir/$NOMIKU_LIBRARY_FILE" 2>&1)" ||
    die "$2: the version information cannot be read: ${info##*$'\n'}"
  library_info="${info#*$'\n'file }"
  info="${info%%$'\n'file *}"
  version="$(owner_field version "$info")"
  library_version="$(owner_field version "$library_info")"
  [ "$version" = "$library_version" ] ||
    die "$2: the program is version $version, the library $library_version; both must be the same"
  server="$(owner_field "string UpdateServer" "$info")"
  [ -n "${server// /}" ] ||
    die "$2: the program was built without an update server; on the share it would end every client's updates (build it with -DNOMIKU_UPDATE_PRIMARY_SERVER=...)"
}
# write_manifest <folder> <version> [<version rolled back from>]: the signed manifest of the
# folder's files.
write_manifest() {
  local name names=() mark=()
  for name in "${share_names[@]}"; do
    if [ -f "$1/$name" ]; then names+=("$name"); fi
  done
  if [ -n "${3:-}" ]; then mark=(--rollback-of "$3"); fi
  bash "$here/sign-manifest.sh" --key "$key" "${mark[@]}" "$1" "$2" "${names[@]}"
}
# set_state <text>: records what this run is doing ("publish" or "rollback"), in one rename.
set_state() {
  check_lock
  printf '%s\n' "$1" >"$own/state"
  mv -f "$own/state" "$marker"
}
state_of_share() {
  local text
  [ -e "$marker" ] || { echo none; return; }
  text="$(head -n1 "$marker" 2>/dev/null || true)"
  case "$text" in
    done-publish | done-rollback) echo "$text" ;;
    rollback*) echo rollback ;;
    *) echo publish ;; # written by a publish (also of older versions of this script)
  esac
}
# replace_folder <from> <to>: <to> becomes a copy of the release in <from>; the old <to> stays
# whole until the new one is complete.
replace_folder() {
  check_lock
  copy_release "$1" "$2.new"
  rm -rf "$2.old"
  if [ -d "$2" ]; then mv -T "$2" "$2.old"; fi
  mv -T "$2.new" "$2"
  rm -rf "$2.old"
}
# A run killed while it replaced one of these folders: the complete one is back.
repair_folder() {
  if [ ! -d "$1" ] && [ -d "$1.old" ]; then mv -T "$1.old" "$1"; fi
  rm -rf "$1.new" "$1.old"
}
# The unfinished run changed the share for good: its manifest is there again, and the share no
# longer holds the release that was live when it began (a run removes the manifest before its
# first change and writes it last).
unfinished_run_completed() {
  [ -f "$package/$manifest_name" ] && [ -d "$live_copy" ] && ! same_release "$package" "$live_copy"
}
# finish_run <publish|rollback>: the release that was live when the run began becomes the
# previous one (unless the run published that same release again); the state then says that the
# run is done (so that a rollback killed from here on is never repeated: that would undo it),
# and the run's records go.
finish_run() {
  check_lock
  if [ -d "$live_copy" ] && [ -f "$live_copy/$NOMIKU_PACKAGE_PROGRAM_FILE" ] &&
     ! same_release "$live_copy" "$package"; then
    replace_folder "$live_copy" "$previous"
  fi
  set_state "done-$1"
  echo "$1" >"$own/completed"
  rm -rf "$live_copy" "$source_copy"
  rm -f "$marker"
}
# publish_release <local folder> <version> <what> [<version rolled back from>]: puts the
# folder's files on the share.
publish_release() {
  local release="$1" name newest=0 t stamp
  for name in "${share_names[@]}"; do
    [ -f "$package/$name" ] || continue
    t="$(stat -c %Y "$package/$name")"
    if [ "$t" -gt "$newest" ]; then newest="$t"; fi
  done
  stamp="$(date +%s)"
  if [ "$((newest + 120))" -gt "$stamp" ]; then stamp=$((newest + 120)); fi
  echo "Publishing $3 (version $2) to $package:"
  check_lock
  rm -f "$package/$manifest_name"
  for name in "${share_names[@]}"; do
    check_lock
    if [ ! -f "$release/$name" ]; then
      rm -f "$package/$name"
      continue
    fi
    cp "$release/$name" "$own/$name" 2>/dev/null || { check_lock; die "cannot write $name to the share"; }
    cmp -s "$release/$name" "$own/$name" || { check_lock; die "$name was not written whole to the share"; }
    touch -d "@$stamp" "$own/$name"
    check_lock
    mv -f "$own/$name" "$package/$name"
    printf '  %-11s %9d bytes  %s\n' "$name" "$(stat -c %s "$package/$name")" \
      "$(date -d "@$stamp" '+%Y-%m-%d %H:%M:%S')"
  done
  # What is on the share now is what this run published (another run, whose lock was taken
  # over, may have written meanwhile): only then does the manifest go live.
  for name in "${share_names[@]}"; do
    cmp -s "$release/$name" "$package/$name" ||
      die "$name on the share is not the release's (changed by another run?); no manifest written"
  done
  check_lock
  write_manifest "$release" "$2" "${4:-}" >"$own/$manifest_name"
  check_lock
  mv -f "$own/$manifest_name" "$package/$manifest_name"
}

# ---- The run -----------------------------------------------------------------------------------
# The release to publish, staged locally under the share's names and checked before the share
# is touched (a rollback checks again once it holds the lock).
staged="$work/release"
if [ "$rollback" = 0 ]; then
  release="${2:-}"
  if [ -z "$release" ]; then
    root="$(cd "$here/.." && pwd)"
    project_version="$(sed -n 's/^project(Nomiku VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
    release="$root/dist/Nomiku-$project_version-win32"
  fi
  release="${release%/}"
  for f in "$NOMIKU_PROGRAM_FILE" "$NOMIKU_LIBRARY_FILE"; do
    [ -f "$release/$f" ] || die "$release/$f is missing"
  done
  mkdir -p "$staged"
  cp "$release/$NOMIKU_LIBRARY_FILE" "$staged/$NOMIKU_LIBRARY_FILE"
  cp "$release/$NOMIKU_PROGRAM_FILE" "$staged/$NOMIKU_PACKAGE_PROGRAM_FILE"
  if [ -f "$release/$NOMIKU_GUIDE_FILE" ]; then
    cp "$release/$NOMIKU_GUIDE_FILE" "$staged/$NOMIKU_GUIDE_FILE"
  fi
  check_release "$staged" "$release"
fi

mkdir -p "$package"
acquire_lock
own="$lock/$run_id"
repair_folder "$previous"
repair_folder "$live_copy"
rm -rf "$source_copy.new"
state="$(state_of_share)"
case "$state" in
  publish | rollback)
    if unfinished_run_completed; then
      # The interrupted run had put its release on the share: only its clean-up was left.
      finish_run "$state"
      state="done-$state"
    elif [ ! -d "$live_copy" ]; then
      rm -f "$marker"
      state=none # killed before it changed anything
    fi
    ;;
esac
# A rollback killed after it had finished, while it let go of the lock: running it again would
# undo it.
if [ "$rollback" = 1 ] && [ "$ended_completed" = rollback ] && [ "$state" = none ]; then
  state=done-rollback
fi
case "$state" in
  done-*)
    check_lock
    rm -rf "$live_copy" "$source_copy"
    rm -f "$marker"
    if [ "$rollback" = 1 ] && [ "$state" = done-rollback ]; then
      # Running the rollback again would undo it.
      echo "The interrupted rollback had completed; $package holds the restored release."
      exit 0
    fi
    state=none
    ;;
esac
# The release live now: the share's, or, after an unfinished run, the one live when it began
# (the share may hold a mixture then, without a manifest, which no client takes).
if [ "$state" = none ]; then
  if [ -f "$package/$NOMIKU_PACKAGE_PROGRAM_FILE" ]; then
    replace_folder "$package" "$live_copy"
  else
    rm -rf "$live_copy"
  fi
fi

if [ "$rollback" = 0 ]; then
  set_state publish
  rm -rf "$source_copy"
  publish_release "$staged" "$version" "$release"
else
  if [ "$state" != rollback ]; then
    # The release live before the current one.
    [ -f "$previous/$NOMIKU_PACKAGE_PROGRAM_FILE" ] ||
      die "no previous release in $previous; nothing was changed"
    if [ -d "$live_copy" ] && same_release "$previous" "$live_copy"; then
      die "the previous release in $previous is the one live on the share; nothing was changed"
    fi
    copy_release "$previous" "$work/check"
    check_release "$work/check" "the previous release ($previous)"
    check_lock
    copy_release "$previous" "$source_copy.new"
    # The release it replaces, which clients may have taken: the manifest names it.
    rolled_from=""
    if [ -f "$live_copy/$NOMIKU_PACKAGE_PROGRAM_FILE" ]; then
      rolled_from="$("$python" "$here/pe-version-info.py" "$live_copy/$NOMIKU_PACKAGE_PROGRAM_FILE" 2>/dev/null |
        sed -n 's/^version //p' | head -n1)" || rolled_from=""
    fi
    echo "$rolled_from" >"$source_copy.new/rollback-of"
    rm -rf "$source_copy"
    mv -T "$source_copy.new" "$source_copy"
  fi
  [ -f "$source_copy/$NOMIKU_PACKAGE_PROGRAM_FILE" ] ||
    die "the release being restored ($source_copy) is missing"
  copy_release "$source_copy" "$staged"
  check_release "$staged" "the release being restored ($source_copy)"
  set_state rollback
  publish_release "$staged" "$version" "the previous release" \
    "$(cat "$source_copy/rollback-of" 2>/dev/null || true)"
fi
if [ "$rollback" = 1 ]; then finish_run rollback; else finish_run publish; fi
if [ -d "$previous" ]; then
  echo "The release before it is kept in $previous (tools/publish-update.sh --rollback $share)."
fi
