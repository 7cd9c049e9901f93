#!/bin/bash
# Signs a Windows program or library in place (Authenticode, SHA-256) with osslsigncode and
# verifies the signature, when a certificate is configured:
#   NOMIKU_SIGN_CERT       the code-signing certificate (PEM or DER), with its chain
#   NOMIKU_SIGN_KEY        its private key (PEM or DER)
#   NOMIKU_SIGN_PASS_FILE  (optional) a file holding the key's password
#   NOMIKU_SIGN_CA         (optional) the certificates the signature is verified against;
#                          default: the certificate itself
#   NOMIKU_SIGN_TIMESTAMP  (optional) URL of an RFC 3161 time-stamp server; none by default
# Without NOMIKU_SIGN_CERT it does nothing. Ends with a non-zero exit code when signing or the
# verification fails.
#
#   tools/sign-file.sh <file>...
set -euo pipefail
[ -n "${NOMIKU_SIGN_CERT:-}" ] || exit 0
[ -f "$NOMIKU_SIGN_CERT" ] || { echo "sign-file.sh: no certificate $NOMIKU_SIGN_CERT" >&2; exit 1; }
[ -f "${NOMIKU_SIGN_KEY:-}" ] || { echo "sign-file.sh: NOMIKU_SIGN_KEY names no key file" >&2; exit 1; }
options=(-certs "$NOMIKU_SIGN_CERT" -key "$NOMIKU_SIGN_KEY" -h sha256 -n Nomiku)
if [ -n "${NOMIKU_SIGN_PASS_FILE:-}" ]; then options+=(-readpass "$NOMIKU_SIGN_PASS_FILE"); fi
if [ -n "${NOMIKU_SIGN_TIMESTAMP:-}" ]; then options+=(-ts "$NOMIKU_SIGN_TIMESTAMP"); fi
for file in "$@"; do
  rm -f "$file.signed"
  osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" >/dev/null ||
    { rm -f "$file.signed"; echo "sign-file.sh: signing $file failed" >&2; exit 1; }
  mv -f "$file.signed" "$file"
  osslsigncode verify -CAfile "${NOMIKU_SIGN_CA:-$NOMIKU_SIGN_CERT}" -in "$file" >/dev/null ||
    { echo "sign-file.sh: the signature of $file does not verify" >&2; exit 1; }
  echo "signed and verified: $file"
done
