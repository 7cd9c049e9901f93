#!/bin/bash
# Signs a Windows program, library or MSI package in place (Authenticode, SHA-256) with
# osslsigncode and verifies the signature, when a certificate is configured:
#   NOMIKU_SIGN_CERT       the code-signing certificate (PEM or DER), with its chain (the
#                          intermediate certificates, as the CA delivers them)
#   NOMIKU_SIGN_KEY        its private key (PEM or DER)
#   NOMIKU_SIGN_PASS_FILE  (optional) a file holding the key's password
#   NOMIKU_SIGN_CA         (optional) the certificates the signature is verified against;
#                          default: the chain that comes with the certificate, up to a root this
#                          machine trusts (SSL_CERT_FILE, else Debian's ca-certificates bundle)
#                          or one in the chain itself
#   NOMIKU_SIGN_TIMESTAMP  (optional) URL of an RFC 3161 time-stamp server; none by default.
#                          Without a time-stamp a signature turns invalid when the certificate
#                          expires (tools/make-dist.sh warns of it).
# Without NOMIKU_SIGN_CERT it does nothing. Ends with a non-zero exit code when signing or the
# verification fails. The verification fetches nothing (no revocation lists).
#
#   tools/sign-file.sh <file>...
set -euo pipefail
[ -n "${NOMIKU_SIGN_CERT:-}" ] || exit 0
[ -f "$NOMIKU_SIGN_CERT" ] || { echo "sign-file.sh: no certificate $NOMIKU_SIGN_CERT" >&2; exit 1; }
[ -f "${NOMIKU_SIGN_KEY:-}" ] || { echo "sign-file.sh: NOMIKU_SIGN_KEY names no key file" >&2; exit 1; }
options=(-certs "$NOMIKU_SIGN_CERT" -key "$NOMIKU_SIGN_KEY" -h sha256 -n Nomiku)
if [ -n "${NOMIKU_SIGN_PASS_FILE:-}" ]; then options+=(-readpass "$NOMIKU_SIGN_PASS_FILE"); fi
if [ -n "${NOMIKU_SIGN_TIMESTAMP:-}" ]; then options+=(-ts "$NOMIKU_SIGN_TIMESTAMP"); fi

trusted="$(mktemp)"
trap 'rm -f "$trusted"' EXIT
if [ -n "${NOMIKU_SIGN_CA:-}" ]; then
  cat "$NOMIKU_SIGN_CA" >"$trusted"
else
  system_roots="${SSL_CERT_FILE:-/etc/ssl/certs/ca-certificates.crt}"
  if [ -f "$system_roots" ]; then cat "$system_roots" >"$trusted"; fi
  # osslsigncode reads PEM only.
  if grep -q -- '-----BEGIN CERTIFICATE-----' "$NOMIKU_SIGN_CERT"; then
    cat "$NOMIKU_SIGN_CERT" >>"$trusted"
  else
    openssl x509 -inform DER -in "$NOMIKU_SIGN_CERT" >>"$trusted" ||
      { echo "sign-file.sh: $NOMIKU_SIGN_CERT is neither PEM nor DER" >&2; exit 1; }
  fi
fi

for file in "$@"; do
  rm -f "$file.signed"
  osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" >/dev/null ||
    { rm -f "$file.signed"; echo "sign-file.sh: signing $file failed" >&2; exit 1; }
  mv -f "$file.signed" "$file"
  result="$(osslsigncode verify -ignore-cdp -CAfile "$trusted" -in "$file" 2>&1)" || {
    echo "sign-file.sh: the signature of $file does not verify:" >&2
    grep -i 'error' <<<"$result" | head -n 3 >&2
    exit 1
  }
  echo "signed and verified: $file"
done
