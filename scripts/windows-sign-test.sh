#!/bin/sh
# Signing as a school's IT would do it, with a certificate of its own: makes a self-signed
# code-signing certificate, packages the Windows build signed with it, and checks the signature
# of every program and DLL of the folder, of the installer, and of the uninstaller the installer
# writes (installed silently in a Wine prefix of its own). The build as make windows leaves it,
# without a certificate, must carry no signature.
#   sh scripts/windows-sign-test.sh WINDOWS_BUILD_DIR DEPS_DIR
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "windows-sign-test: $*" >&2; }
fail() {
  echo "FAIL signing: $*"
  exit 1
}
[ $# -eq 2 ] || { say "usage: $0 WINDOWS_BUILD_DIR DEPS_DIR"; exit 2; }
build=$(cd "$1" && pwd)
deps=$(cd "$2" && pwd)
for tool in openssl osslsigncode wine wineboot wineserver x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null 2>&1 || { say "$tool is missing (make windows installs it)"; exit 2; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/cmake/CMakeCache.txt")

work=$(mktemp -d "${TMPDIR:-/tmp}/windows-sign-test.XXXXXX")
export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES='mscoree,mshtml='
trap 'HOME=$work wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
unset DISPLAY WAYLAND_DISPLAY || true

# What make windows ships without a certificate: no Authenticode signature in any PE file.
for f in "$build"/OrvASTA-*-setup.exe $(find "$build/OrvASTA" -name '*.exe' -o -name '*.dll'); do
  x86_64-w64-mingw32-objdump -p "$f" | grep -q -E '^Entry 4 0+ 0+ Security Directory' ||
    fail "$f is signed in the build without a certificate"
done

# A code-signing certificate of its own, its key and its password in the files signing reads.
printf 'senha da escola\n' >"$work/senha.txt"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 2 -subj "/CN=Escola Estadual de Teste/O=Escola Estadual de Teste" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  >"$work/openssl.log" 2>&1 || { cat "$work/openssl.log" >&2; fail "openssl could not make the certificate"; }
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/escola.p12" \
  -passout "file:$work/senha.txt" >>"$work/openssl.log" 2>&1 ||
  { cat "$work/openssl.log" >&2; fail "openssl could not make the PKCS#12 file"; }

# The same packaging as make windows, of the same tree, signed.
mkdir -p "$work/build"
ln -s "$build/cmake" "$work/build/cmake"
ORVASTA_SIGN_PKCS12=$work/escola.p12 ORVASTA_SIGN_PASSWORD_FILE=$work/senha.txt \
  sh "$here/scripts/windows-package.sh" "$work/build" "$deps" "$version" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log" >&2; fail "the signed packaging failed"; }
grep -q -x -F "Assinado sem carimbo de tempo: a assinatura vale enquanto o certificado valer." \
  "$work/package.log" || { cat "$work/package.log" >&2; fail "no word that the signature has no timestamp"; }

checked=0
verify() {  # FILE
  osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log" >&2; fail "the signature of $1 does not verify"; }
  checked=$((checked + 1))
}
setup=$work/build/OrvASTA-$version-setup.exe
verify "$setup"
pe_files=$(find "$work/build/OrvASTA" -name '*.exe' -o -name '*.dll')
[ -n "$pe_files" ] || fail "the signed folder holds no program"
for f in $pe_files; do verify "$f"; done

# The uninstaller exists only once the installer has written it.
HOME=$work wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot failed"; }
HOME=$work wineserver -w || true
HOME=$work wine "$setup" /S >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "the signed installer failed"; }
HOME=$work wineserver -w || true
uninstaller=$(find "$WINEPREFIX/drive_c" -name desinstalar.exe | head -n 1)
[ -n "$uninstaller" ] || fail "the signed installer wrote no desinstalar.exe"
verify "$uninstaller"
echo "PASS signing: $checked signatures verified (the folder's $(echo "$pe_files" | wc -l) programs and DLLs, the installer, the uninstaller)"
