#!/bin/sh
# Signs Windows programs and DLLs in place with osslsigncode (Authenticode, SHA-256):
#   sh scripts/windows-sign.sh FILE...
# ORVASTA_SIGN_PKCS12          the certificate and its key, a PKCS#12 file (.pfx, .p12)
# ORVASTA_SIGN_PASSWORD_FILE   a file holding that file's password (never on a command line)
# ORVASTA_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamping server; without one the signature
#                              holds only while the certificate does
# Without ORVASTA_SIGN_PKCS12 it does nothing. makensis runs it on the uninstaller too.
set -eu
[ -n "${ORVASTA_SIGN_PKCS12:-}" ] || exit 0

say() { echo "windows-sign: $*" >&2; }
command -v osslsigncode >/dev/null 2>&1 || { say "osslsigncode is missing (make windows installs it)"; exit 1; }
[ -f "$ORVASTA_SIGN_PKCS12" ] || { say "ORVASTA_SIGN_PKCS12: no file $ORVASTA_SIGN_PKCS12"; exit 1; }
[ -f "${ORVASTA_SIGN_PASSWORD_FILE:-}" ] ||
  { say "ORVASTA_SIGN_PASSWORD_FILE must name the file holding the certificate's password"; exit 1; }

for file in "$@"; do
  signed=$file.signing
  rm -f "$signed"
  # shellcheck disable=SC2086 # the timestamp option is two words or none
  osslsigncode sign -pkcs12 "$ORVASTA_SIGN_PKCS12" -readpass "$ORVASTA_SIGN_PASSWORD_FILE" \
    -h sha256 -n "OrvASTA" ${ORVASTA_SIGN_TIMESTAMP_URL:+-ts "$ORVASTA_SIGN_TIMESTAMP_URL"} \
    -in "$file" -out "$signed" >"$signed.log" 2>&1 ||
    { cat "$signed.log" >&2; rm -f "$signed" "$signed.log"; say "could not sign $file"; exit 1; }
  rm -f "$signed.log"
  mv "$signed" "$file"
done
