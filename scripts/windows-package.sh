#!/bin/sh
# The Windows deliverables, from the cross-built tree in BUILD_DIR/cmake and the libraries of
# scripts/windows-deps.sh in DEPS_DIR:
#   sh scripts/windows-package.sh BUILD_DIR DEPS_DIR VERSION
# BUILD_DIR/OrvASTA/                      the folder that runs as it is (stripped copies)
# BUILD_DIR/OrvASTA-VERSION-portable.zip  that folder as OrvASTA-VERSION/
# BUILD_DIR/OrvASTA-VERSION-setup.exe     the installer (packaging/windows/installer.nsi)
# The DLLs are the ones the import tables name, followed from DLL to DLL; an import that is
# neither built here, nor MinGW's runtime, nor a known part of Windows stops the script.
set -eu

[ $# -eq 3 ] || { echo "usage: $0 BUILD_DIR DEPS_DIR VERSION" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
deps=$(cd "$2" && pwd)
version=$3
triplet=x86_64-w64-mingw32

say() { echo "windows-package: $*" >&2; }
die() { say "$*"; exit 1; }

case "$version" in
  [0-9]*) ;;
  *) die "the version '$version' does not start with a number" ;;
esac
for tool in $triplet-objdump $triplet-strip $triplet-g++-posix makensis zip; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (make windows installs it)"
done

# Qt puts every program of a Windows build at the top of the tree, beside any DLL it builds;
# a tree without that keeps them in their folders.
find_built() {  # NAME FOLDER
  if [ -f "$build/cmake/$1" ]; then echo "$build/cmake/$1"; else echo "$build/cmake/$2/$1"; fi
}
app=$(find_built orvasta.exe app)
cli=$(find_built orvasta-cli.exe cli)
for f in "$app" "$cli" "$deps/prefix/bin/Qt6Core.dll" "$deps/SHA256SUMS"; do
  [ -f "$f" ] || die "$f is missing"
done
# The installer's scripts quote every path with double quotes and read $ as a variable.
case "$build" in *'"'* | *'$'* | *'`'*) die "the build folder's path may not hold \", \$ or \`" ;; esac

out=$build/OrvASTA
rm -rf "$out"
mkdir -p "$out/platforms" "$out/styles" "$out/imageformats" "$out/licencas"

# --- binaries and the DLLs they import -------------------------------------------------------
cp "$app" "$cli" "$out/"
plugins=$deps/prefix/plugins
cp "$plugins/platforms/qwindows.dll" "$out/platforms/"
cp "$plugins/styles/qwindowsvistastyle.dll" "$out/styles/"
# PNG is read by Qt Gui itself; .ico is what a Windows user may hand the program as a picture.
cp "$plugins/imageformats/qico.dll" "$out/imageformats/"

# Where a DLL may come from: the cross-built Qt first, then MinGW's runtime.
runtime_dirs="$deps/prefix/bin
$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")
$(dirname "$($triplet-g++-posix -print-file-name=libwinpthread-1.dll)")"

# Windows' own DLLs, which a program never carries (lower case).
is_system_dll() {
  case "$1" in
    api-ms-win-*.dll | ext-ms-win-*.dll) return 0 ;;
    advapi32.dll | authz.dll | bcrypt.dll | cfgmgr32.dll | comctl32.dll | comdlg32.dll | \
      crypt32.dll | d2d1.dll | d3d11.dll | d3d12.dll | d3d9.dll | dcomp.dll | dnsapi.dll | \
      dwmapi.dll | dwrite.dll | dxgi.dll | gdi32.dll | gdiplus.dll | imm32.dll | iphlpapi.dll | \
      kernel32.dll | mpr.dll | msimg32.dll | msvcrt.dll | mswsock.dll | netapi32.dll | \
      ntdll.dll | ole32.dll | oleacc.dll | oleaut32.dll | opengl32.dll | powrprof.dll | \
      psapi.dll | rpcrt4.dll | secur32.dll | setupapi.dll | shcore.dll | shell32.dll | \
      shlwapi.dll | ucrtbase.dll | user32.dll | userenv.dll | usp10.dll | uxtheme.dll | \
      version.dll | winhttp.dll | wininet.dll | winmm.dll | winspool.drv | wtsapi32.dll | \
      ws2_32.dll) return 0 ;;
  esac
  return 1
}

imports() { $triplet-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r'; }

# Follows the imports from every binary in the folder; each DLL found is copied beside the
# program and followed in turn.
nl='
'
pending=$(find "$out" -name '*.exe' -o -name '*.dll')
done_list=" "
while [ -n "$pending" ]; do
  next=""
  IFS=$nl
  for bin in $pending; do
    unset IFS
    for dll in $(imports "$bin"); do
      lower=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
      case "$done_list" in *" $lower "*) continue ;; esac
      done_list="$done_list$lower "
      is_system_dll "$lower" && continue
      found=""
      for dir in $runtime_dirs; do
        for candidate in "$dir/$dll" "$dir/$lower"; do
          [ -f "$candidate" ] && { found=$candidate; break 2; }
        done
      done
      [ -n "$found" ] || die "$(basename "$bin") imports $dll, which is neither in" \
        "$deps/prefix/bin, nor in MinGW's runtime, nor a known Windows DLL"
      cp "$found" "$out/"
      next="$next$nl$out/$(basename "$found")"
    done
  done
  unset IFS
  pending=${next#"$nl"}
done

# Only the deployed copies lose their symbols; the build keeps its own for debugging.
find "$out" \( -name '*.exe' -o -name '*.dll' \) -exec $triplet-strip --strip-unneeded {} +

# cli\ is what the installer may put on the user's PATH: the command-line program alone,
# statically linked, so that no DLL of ours is found through the PATH by other programs.
for dll in $(imports "$out/orvasta-cli.exe"); do
  is_system_dll "$(echo "$dll" | tr '[:upper:]' '[:lower:]')" ||
    die "orvasta-cli.exe imports $dll: it must be linked statically (cli/CMakeLists.txt)"
done
mkdir -p "$out/cli"
cp "$out/orvasta-cli.exe" "$out/cli/"

# Signed after stripping, which would break the signatures; the uninstaller when makensis makes
# it and the installer last (scripts/windows-sign.sh, with ORVASTA_SIGN_PKCS12 only).
sign=$here/scripts/windows-sign.sh
if [ -n "${ORVASTA_SIGN_PKCS12:-}" ]; then
  find "$out" \( -name '*.exe' -o -name '*.dll' \) -exec sh "$sign" {} +
  [ -n "${ORVASTA_SIGN_TIMESTAMP_URL:-}" ] ||
    echo "Assinado sem carimbo de tempo: a assinatura vale enquanto o certificado valer."
fi

# --- images, icon, translations ------------------------------------------------------------
# The program reads both images from its working folder, which the shortcut sets to this one.
cp "$here/assets/logo2.png" "$here/assets/logo2@2x.png" "$here/assets/orvasta.png" "$out/"

# orvasta.ico: the hicolor PNGs packed as they are (PNG entries, read by Windows Vista on).
le() {  # NUMBER BYTES: NUMBER as BYTES little-endian bytes
  n=$1 i=0
  while [ "$i" -lt "$2" ]; do
    printf "\\$(printf '%03o' $((n % 256)))"
    n=$((n / 256)) i=$((i + 1))
  done
}
png_side() {  # PNG OFFSET: the width (16) or height (20) in its IHDR; an .ico writes 256 as 0
  od -An -tu1 -j"$2" -N4 "$1" | awk '{ print ($1 * 16777216 + $2 * 65536 + $3 * 256 + $4) % 256 }'
}
make_ico() {  # OUTPUT PNG...
  ico=$1
  shift
  offset=$((6 + 16 * $#))
  {
    le 0 2; le 1 2; le $# 2
    for png in "$@"; do
      size=$(wc -c <"$png")
      le "$(png_side "$png" 16)" 1; le "$(png_side "$png" 20)" 1; le 0 2; le 1 2; le 32 2
      le "$size" 4; le "$offset" 4
      offset=$((offset + size))
    done
    cat "$@"
  } >"$ico"
}
icons=$here/assets/icons/hicolor
make_ico "$out/orvasta.ico" "$icons/16x16/apps/org.example.Orvasta.png" \
  "$icons/32x32/apps/org.example.Orvasta.png" "$icons/48x48/apps/org.example.Orvasta.png" \
  "$icons/64x64/apps/org.example.Orvasta.png" "$icons/128x128/apps/org.example.Orvasta.png" \
  "$icons/256x256/apps/org.example.Orvasta.png"

# Qt's own texts in Portuguese (context menus and the like). A flat deployment's Qt takes the
# program's folder as its prefix, so translations/ beside it is where Qt looks, without qt.conf.
qm=/usr/share/qt6/translations/qtbase_pt_BR.qm
translations_package=""
if [ -f "$qm" ]; then
  mkdir -p "$out/translations"
  cp "$qm" "$out/translations/"
  translations_package=$(dpkg-query -W -f='${source:Package} ${source:Version}' \
    qt6-translations-l10n 2>/dev/null || true)
else
  say "note: $qm is missing (qt6-translations-l10n), so Qt's own texts stay in English"
fi

# --- licences and the sources ----------------------------------------------------------------
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }  # Notepad of older Windows shows LF-only files as one line
crlf "$here/LICENSE" "$out/LICENSE.txt"
lic=$deps/licenses
for part in qtbase qtcharts; do
  mkdir -p "$out/licencas/$part"
  for f in "$lic/$part"/*; do crlf "$f" "$out/licencas/$part/$(basename "$f")"; done
done
crlf "$lic/libpng-LICENSE.txt" "$out/licencas/libpng.txt"
crlf "$lic/zlib-LICENSE.txt" "$out/licencas/zlib.txt"
for doc in mingw-w64-common gcc-mingw-w64-base; do
  f=$lic/$doc-copyright.txt
  [ -f "$f" ] || f=/usr/share/doc/$doc/copyright
  [ -f "$f" ] || die "the notice of $doc is missing ($lic/$doc-copyright.txt)"
  crlf "$f" "$out/licencas/$doc.txt"
done

source_version() {  # PACKAGE: its Debian source package and version
  dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null || echo "$1 ?"
}
# The sources built here: each Debian source package whose upstream tarball is there (a .dsc
# alone was fetched but not used), and Qt's own tarballs.
built_from=$(awk '{ files[NR] = $2 } END {
  for (i = 1; i <= NR; i++) {
    n = files[i]
    if (n ~ /-everywhere-src-/) { v = n; sub(/\.tar\..*$/, "", v); sub(/-everywhere-src-/, " ", v)
      print v " (" n ")"; continue }
    if (n !~ /\.dsc$/) continue
    package = n; sub(/_.*$/, "", package)
    for (j = 1; j <= NR; j++) if (index(files[j], package "_") == 1 && files[j] ~ /\.orig\./) {
      v = n; sub(/\.dsc$/, "", v); sub(/_/, " ", v); print v; break }
  } }' "$deps/SHA256SUMS" | sed 's/^/    /')
title="OrvASTA $version para Windows: componentes e fontes"
{
  cat <<EOF
$title
$(echo "$title" | sed 's/./=/g')

O OrvASTA é software livre, sob a licença GPL, versão 3 ou posterior (LICENSE.txt). O
código-fonte desta versão está no arquivo OrvASTA-$version-source.tar.gz, distribuído junto
com este programa, que traz também as fontes do Qt, da libpng e da zlib listadas abaixo.
Quem repassar o programa deve oferecer também esse arquivo.

Componentes incluídos e suas licenças:

  Qt 6.4.2 (Qt6Core, Qt6Gui, Qt6Widgets, Qt6Charts e plugins) - LGPL 3 (licencas/qtbase,
      licencas/qtcharts)
  libpng 1.6.39 - licença libpng (licencas/libpng.txt)
  zlib 1.2.13 - licença zlib (licencas/zlib.txt)
  Bibliotecas de execução do GCC (libstdc++-6.dll, libgcc_s_seh-1.dll) - GPL 3 com a
      exceção de bibliotecas de execução do GCC (licencas/gcc-mingw-w64-base.txt)
  libwinpthread-1.dll (MinGW-w64) - licença MIT e outras (licencas/mingw-w64-common.txt)
EOF
  [ -z "$translations_package" ] ||
    echo "  Traduções do Qt (translations/qtbase_pt_BR.qm) - LGPL 3"
  cat <<EOF

Compilados para Windows a partir destas fontes (pacotes-fonte do Debian 12 ou, onde não há,
os arquivos do próprio projeto), todas em
OrvASTA-$version-source.tar.gz (pasta terceiros):

$built_from

Tirados como estão dos pacotes do Debian 12 (fontes no Debian, fora daquele arquivo):

    $(source_version gcc-mingw-w64-x86-64-posix-runtime) (libstdc++-6.dll, libgcc_s_seh-1.dll)
    $(source_version mingw-w64-x86-64-dev) (libwinpthread-1.dll)
EOF
  [ -z "$translations_package" ] || echo "    $translations_package (qtbase_pt_BR.qm)"
  cat <<EOF

Cada pacote-fonte do Debian pode ser obtido em qualquer espelho do Debian (diretório pool/),
no arquivo de versões antigas do Debian (snapshot), ou com: apt-get source PACOTE=VERSÃO

SHA-256 dos arquivos-fonte da compilação:

EOF
  sed 's/^/  /' "$deps/SHA256SUMS"
} >"$out/FONTES.tmp"
crlf "$out/FONTES.tmp" "$out/FONTES.txt"
rm -f "$out/FONTES.tmp"

# Every file dated as the commit built (or SOURCE_DATE_EPOCH) and every list in a fixed order:
# two runs on the same tree give the same zip and the same installer.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}
find "$out" -exec touch -h -d "@$epoch" {} +

# --- the portable zip ------------------------------------------------------------------------
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT INT TERM
top=OrvASTA-$version
cp -Rp "$out" "$stage/$top"
zip_file=$build/$top-portable.zip
rm -f "$zip_file"
(cd "$stage" && find "$top" | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$zip_file")

# --- the installer ---------------------------------------------------------------------------
# The files to install and to remove, one list each, from the folder itself: the uninstaller
# removes exactly what was installed and leaves anything else in the folder alone.
nsis=$build/nsis
rm -rf "$nsis"
mkdir -p "$nsis"
winpath() { printf '%s\n' "$1" | sed 's|/|\\|g'; }
(
  cd "$out"
  find . -type d | LC_ALL=C sort | while read -r dir; do
    rel=${dir#.}
    printf 'SetOutPath "$INSTDIR%s"\n' "$(winpath "$rel")"
    find "$dir" -maxdepth 1 -type f | LC_ALL=C sort | while read -r f; do
      printf 'File "%s"\n' "$out/${f#./}"
    done
  done
) >"$nsis/install-files.nsh"
(
  cd "$out"
  find . -type f | LC_ALL=C sort | while read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "$(winpath "${f#./}")"
  done
  # Deepest first, so each folder is empty of our files when it is removed; never recursively.
  find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r dir; do
    printf 'RMDir "$INSTDIR\\%s"\n' "$(winpath "${dir#./}")"
  done
) >"$nsis/uninstall-files.nsh"

# Version resources want four numbers: 1.5 is 1.5.0.0.
version4=$(echo "$version.0.0.0" | sed 's/[^0-9.].*//' | cut -d. -f1-4)
size_kb=$(find "$out" -type f -exec cat {} + | wc -c | awk '{ printf "%d", ($1 + 1023) / 1024 }')
setup=$build/$top-setup.exe
rm -f "$setup"
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DVERSION4="$version4" -DDEPLOY_DIR="$out" -DLISTS_DIR="$nsis" -DSIZE_KB="$size_kb" \
  -DLICENSE_FILE="$out/LICENSE.txt" -DOUT_FILE="$setup" \
  ${ORVASTA_SIGN_PKCS12:+-DSIGN_SCRIPT="$sign"} \
  "$here/packaging/windows/installer.nsi" >"$nsis/makensis.log" 2>&1 ||
  { cat "$nsis/makensis.log" >&2; die "makensis failed"; }
sh "$sign" "$setup"

# --- sizes -----------------------------------------------------------------------------------
human() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
folder_bytes=$(find "$out" -type f -exec cat {} + | wc -c)
echo "$out: $(find "$out" -type f | wc -l) files, $(human "$folder_bytes")"
for f in "$zip_file" "$setup"; do
  echo "$f: $(human "$(wc -c <"$f")")"
done
