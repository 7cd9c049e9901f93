#!/bin/bash
# Writes the signed release manifest of a package folder to standard output:
#
#   Nomiku release manifest 2
#   version <a.b.c.d>
#   rollback-of <a.b.c.d>                 (only with --rollback-of)
#   <sha256> <size in bytes> <name>       (one line per file given, in that order)
#   signature <DER of the ECDSA P-256 signature over every line above, hexadecimal>
#
#   tools/sign-manifest.sh --key <PEM file> [--rollback-of <version>] <folder> <version> <name>...
#
# The key is the site's private key (ECDSA P-256); the program was built with its public key
# (NOMIKU_UPDATE_PUBLIC_KEY) and installs only what it signed. Used by tools/publish-update.sh.
set -euo pipefail
die() {
  echo "sign-manifest.sh: $*" >&2
  exit 1
}
key=""
rollback_of=""
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key="${2:-}"; shift 2 ;;
    --rollback-of) rollback_of="${2:-}"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || die "usage: $0 --key <PEM file> [--rollback-of <version>] <folder> <version> <name>..."
folder="$1"
version="$2"
shift 2
[ -n "$key" ] || die "no signing key given"
[ -r "$key" ] || die "cannot read the signing key $key"
version_pattern='^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$'
[[ "$version" =~ $version_pattern ]] || die "\"$version\" is not a version a.b.c.d"
[ -z "$rollback_of" ] || [[ "$rollback_of" =~ $version_pattern ]] ||
  die "\"$rollback_of\" is not a version a.b.c.d"
openssl pkey -in "$key" -noout -text 2>/dev/null | grep -q 'prime256v1' ||
  die "$key is not an ECDSA P-256 private key"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
{
  echo "Nomiku release manifest 2"
  echo "version $version"
  if [ -n "$rollback_of" ]; then echo "rollback-of $rollback_of"; fi
  for name in "$@"; do
    [ -f "$folder/$name" ] || die "$folder/$name is missing"
    hash="$(sha256sum <"$folder/$name")"
    echo "${hash%% *} $(stat -c %s "$folder/$name") $name"
  done
} >"$work/text"
openssl dgst -sha256 -sign "$key" -out "$work/signature" "$work/text" ||
  die "cannot sign with $key"
# Checked with the public half before it is used.
openssl pkey -in "$key" -pubout -out "$work/public.pem"
openssl dgst -sha256 -verify "$work/public.pem" -signature "$work/signature" "$work/text" \
  >/dev/null || die "the signature made with $key does not verify"
cat "$work/text"
printf 'signature %s\n' "$(od -An -v -tx1 "$work/signature" | tr -d ' \n')"
