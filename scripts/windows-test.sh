#!/bin/sh
# Runs every test program of the Windows build under Wine, headless, then has the Linux build
# read back the reports they wrote (Qt PDF is not built for Windows):
#   sh scripts/windows-test.sh WINDOWS_BUILD_DIR DEPS_DIR [LINUX_BUILD_DIR]
# WINDOWS_BUILD_DIR  the cross-built tree (its CTest list names the programs)
# DEPS_DIR           the folder scripts/windows-deps.sh prints: Qt's DLLs and plugins
# LINUX_BUILD_DIR    the Linux tree with tests, which reads the reports back (default: build)
# TESTS              a regular expression: only the programs whose names match (default: all)
# TEST_TIMEOUT       seconds a program may take (default: 600)
# One line per program, the failing lines and every skip shown, then "N passed, M failed";
# the status is 1 when any failed.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
triplet=x86_64-w64-mingw32

say() { printf 'windows-test: %s\n' "$*" >&2; }
die() {
  say "$*"
  exit 2
}

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  die "usage: sh scripts/windows-test.sh WINDOWS_BUILD_DIR DEPS_DIR [LINUX_BUILD_DIR]"
fi
[ -d "$2/prefix/bin" ] || die "$2 holds no Qt for Windows (sh scripts/windows-deps.sh prints it)"
# The folder of make windows holds the CMake tree in cmake/; a CMake tree itself will do too.
build=$(cd "$1" && pwd)
tree=$build
[ -f "$tree/CTestTestfile.cmake" ] || tree=$build/cmake
[ -f "$tree/CTestTestfile.cmake" ] || die "$1 holds no configured build tree (make windows)"
deps=$(cd "$2" && pwd)
linux_build=${3:-$here/build}
filter=${TESTS:-.}
timeout=${TEST_TIMEOUT:-600}
for tool in wine wineserver winepath cmake ctest timeout flock; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool is missing"
done

# Everything Wine keeps stays in the build tree: its prefix, and a home of its own, so that no
# profile folder of the prefix is linked into the real home and no cache is written there.
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='  # no Mono or Gecko installer dialogs
export WINEARCH=win64
wine_home=$build/wine-home
mkdir -p "$wine_home"
unset DISPLAY WAYLAND_DISPLAY || true  # headless: Qt draws offscreen

# One run at a time per build tree: the prefix and its profile are shared.
exec 9>"$build/windows-test.lock"
flock -n 9 || {
  say "another run is using $build; waiting for it"
  flock 9
}

work=$(mktemp -d "${TMPDIR:-/tmp}/windows-test.XXXXXX")
trap 'HOME=$wine_home wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# Wine, quiet: Debian's wrapper warns on every start that there is no 32-bit Wine.
wine_run() {
  HOME=$wine_home wine "$@" 2>&1 | grep -v -e 'wine32 is missing' -e 'multiarch needs' \
    -e 'dpkg --add-arch' -e 'apt-get install wine32' || true
}

# --- fonts --------------------------------------------------------------------------------------
# Qt's offscreen platform on Windows reads the fonts of one folder (QT_QPA_FONTDIR) and knows no
# substitutes: a family it lacks becomes the first of the folder, whichever that is (with Wine's
# fonts, a bitmap-only Courier that makes broken PDFs). So that folder holds the faces fontconfig
# gives the program on Linux, under the names the program asks for: Liberation Sans as Arial and
# Helvetica, DejaVu Sans as Verdana, each renamed in a copy by a new name table.
u8() {
  # shellcheck disable=SC2059 # the byte is made as the format's octal escape
  printf "\\$(printf %03o "$1")"
}
be16() {
  u8 $(($1 >> 8 & 255))
  u8 $(($1 & 255))
}
be32() {
  be16 $(($1 >> 16 & 65535))
  be16 $(($1 & 65535))
}
utf16be() {
  s=$1
  while [ -n "$s" ]; do
    rest=${s#?}
    printf '\000%s' "${s%"$rest"}"
    s=$rest
  done
}
number_at() { # FILE OFFSET SIZE: the big-endian number there
  od -An -tu1 -j "$2" -N "$3" "$1" |
    awk '{ for (i = 1; i <= NF; i++) v = v * 256 + $i } END { print v + 0 }'
}
# rename_font SOURCE COPY FAMILY STYLE: COPY is the TrueType font SOURCE named FAMILY STYLE.
# The new name table goes at the end; the table directory points to it (FreeType checks no sums).
rename_font() {
  f_src=$1 f_dest=$2 f_family=$3 f_style=$4
  f_full=$f_family
  [ "$f_style" = Regular ] || f_full="$f_family $f_style"
  f_postscript="$(printf %s "$f_family" | tr -d ' ')-$(printf %s "$f_style" | tr -d ' ')"
  f_tables=$(number_at "$f_src" 4 2)
  f_record=
  f_i=0
  while [ $f_i -lt "$f_tables" ]; do
    f_at=$((12 + 16 * f_i))
    [ "$(dd if="$f_src" bs=1 skip=$f_at count=4 2>/dev/null)" = name ] && f_record=$f_at
    f_i=$((f_i + 1))
  done
  [ -n "$f_record" ] || die "$f_src has no name table"
  f_size=$(wc -c <"$f_src")
  f_pad=$(((4 - f_size % 4) % 4))
  {
    be16 0 # format 0, 4 records, then the strings
    be16 4
    be16 $((6 + 12 * 4))
    f_offset=0
    for f_entry in "1:$f_family" "2:$f_style" "4:$f_full" "6:$f_postscript"; do
      f_text=${f_entry#*:}
      # Windows, Unicode BMP, English (United States)
      be16 3
      be16 1
      be16 1033
      be16 "${f_entry%%:*}"
      be16 $((2 * ${#f_text}))
      be16 $f_offset
      f_offset=$((f_offset + 2 * ${#f_text}))
    done
    for f_text in "$f_family" "$f_style" "$f_full" "$f_postscript"; do utf16be "$f_text"; done
  } >"$work/name-table"
  {
    cat "$f_src"
    head -c "$f_pad" /dev/zero
    cat "$work/name-table"
  } >"$f_dest"
  {
    be32 $((f_size + f_pad))
    be32 "$(wc -c <"$work/name-table")"
  } | dd of="$f_dest" bs=1 seek=$((f_record + 8)) conv=notrunc 2>/dev/null
}

# --- the prefix, made once --------------------------------------------------------------------
fonts_dir=$WINEPREFIX/drive_c/windows/Fonts
qt_fonts_dir=$WINEPREFIX/drive_c/orvasta-fonts
if [ ! -f "$WINEPREFIX/orvasta-ready-2" ]; then
  say "making the Wine prefix $WINEPREFIX (once)"
  rm -rf "$WINEPREFIX"
  HOME=$wine_home wineboot --init >"$work/wineboot.log" 2>&1 || {
    cat "$work/wineboot.log" >&2
    die "wineboot failed"
  }
  # Waits for the server to finish; a server that has already gone is no error.
  HOME=$wine_home wineserver -w || true
  # For what draws through Windows' own font mapping (GDI): Wine's fonts and the faces
  # fontconfig gives the program on Linux, standing in for Arial, Helvetica and Verdana, which
  # the program asks for by name. Qt's offscreen platform has the folder of its own above.
  mkdir -p "$fonts_dir"
  for font in /usr/share/wine/fonts/* /usr/share/fonts/truetype/liberation2/*.ttf \
    /usr/share/fonts/truetype/dejavu/*.ttf; do
    if [ -f "$font" ]; then cp "$font" "$fonts_dir/"; fi
  done
  ls "$fonts_dir"/LiberationSans-Regular.ttf "$fonts_dir"/DejaVuSans.ttf >/dev/null 2>&1 ||
    die "the Liberation and DejaVu fonts are missing (fonts-liberation2, fonts-dejavu-core)"
  key='HKCU\Software\Wine\Fonts\Replacements'
  for pair in 'Arial=Liberation Sans' 'Helvetica=Liberation Sans' 'Verdana=DejaVu Sans'; do
    wine_run reg add "$key" /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f >/dev/null
  done
  # Waits for the server to finish; a server that has already gone is no error.
  HOME=$wine_home wineserver -w || true
  mkdir -p "$qt_fonts_dir"
  liberation=/usr/share/fonts/truetype/liberation2 dejavu=/usr/share/fonts/truetype/dejavu
  cp "$liberation"/*.ttf "$dejavu"/*.ttf "$qt_fonts_dir/"
  for face in Regular Bold Italic BoldItalic; do
    named=$face
    [ "$face" = BoldItalic ] && named='Bold Italic'
    rename_font "$liberation/LiberationSans-$face.ttf" "$qt_fonts_dir/Arial-$face.ttf" Arial \
      "$named"
    rename_font "$liberation/LiberationSans-$face.ttf" "$qt_fonts_dir/Helvetica-$face.ttf" \
      Helvetica "$named"
  done
  rename_font "$dejavu/DejaVuSans.ttf" "$qt_fonts_dir/Verdana-Regular.ttf" Verdana Regular
  rename_font "$dejavu/DejaVuSans-Bold.ttf" "$qt_fonts_dir/Verdana-Bold.ttf" Verdana Bold
  # The obliques are in fonts-dejavu-extra, which the program does not need: used when there.
  if [ -f "$dejavu/DejaVuSans-Oblique.ttf" ]; then
    rename_font "$dejavu/DejaVuSans-Oblique.ttf" "$qt_fonts_dir/Verdana-Italic.ttf" Verdana Italic
  fi
  if [ -f "$dejavu/DejaVuSans-BoldOblique.ttf" ]; then
    rename_font "$dejavu/DejaVuSans-BoldOblique.ttf" "$qt_fonts_dir/Verdana-BoldItalic.ttf" \
      Verdana 'Bold Italic'
  fi
  touch "$WINEPREFIX/orvasta-ready-2"
fi
# A profile folder linked elsewhere (by a Wine update) would let tests write outside the tree.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ]; then
    rm -f "$link"
    mkdir -p "$link"
  fi
done

winpath() { HOME=$wine_home winepath -w "$1" 2>/dev/null; }
profile=$(wine_run cmd /c 'echo %USERPROFILE%' | tr -d '\r' | tail -n 1)
profile_unix=$(readlink -f "$(HOME=$wine_home winepath -u "$profile" 2>/dev/null)")
case $profile_unix in
  "$WINEPREFIX"/drive_c/users/*) ;;
  *) die "the Wine profile folder $profile ($profile_unix) is not inside the prefix" ;;
esac

# Qt as the package lays it out: Qt finds its plugins and translations beside the folder of its
# DLLs. Here that is a folder of links to the Qt of DEPS_DIR, with Qt's Portuguese texts.
qt=$build/wine-qt
rm -rf "$qt"
mkdir -p "$qt/bin" "$qt/translations"
for dll in "$deps"/prefix/bin/*.dll; do ln -s "$dll" "$qt/bin/"; done
ln -s "$deps/prefix/plugins" "$qt/plugins"
qm=/usr/share/qt6/translations/qtbase_pt_BR.qm
if [ -f "$qm" ]; then
  cp "$qm" "$qt/translations/"
else
  say "note: $qm is missing (qt6-translations-l10n): Qt's own texts stay in English"
fi

# DLLs from that Qt, the MinGW runtime and the build tree.
gcc_dir=$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")
dll_path=
for dir in "$qt/bin" "$gcc_dir" "/usr/$triplet/lib" "$tree"; do
  if [ -d "$dir" ]; then dll_path="$dll_path${dll_path:+;}$(winpath "$dir")"; fi
done

# --- the programs, from the CTest lists -------------------------------------------------------
# list_tests BUILD_DIR FOLDER: for each test of BUILD_DIR a file of shell lines in FOLDER: its
# name, working folder, and "set --" with its environment entries (nenv of them), then its
# command.
list_tests() {
  ctest --test-dir "$1" --show-only=json-v1 >"$work/list.json" || die "ctest cannot list $1"
  mkdir -p "$2"
  cat >"$work/list.cmake" <<'EOF'
function(quoted out value)
  string(REPLACE "'" "'\\''" value "${value}")
  set(${out} "'${value}'" PARENT_SCOPE)
endfunction()
file(READ "${json}" text)
string(JSON count LENGTH "${text}" tests)
if(count EQUAL 0)
  return()
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${text}" tests ${i} name)
  string(JSON args ERROR_VARIABLE missing LENGTH "${text}" tests ${i} command)
  if(missing)
    continue()
  endif()
  set(dir "")
  set(words "")
  set(nenv 0)
  string(JSON nprops ERROR_VARIABLE missing LENGTH "${text}" tests ${i} properties)
  if(missing)
    set(nprops 0)
  endif()
  if(nprops GREATER 0)
    math(EXPR plast "${nprops} - 1")
    foreach(p RANGE ${plast})
      string(JSON pname GET "${text}" tests ${i} properties ${p} name)
      if(pname STREQUAL "WORKING_DIRECTORY")
        string(JSON dir GET "${text}" tests ${i} properties ${p} value)
      elseif(pname STREQUAL "ENVIRONMENT")
        string(JSON n LENGTH "${text}" tests ${i} properties ${p} value)
        math(EXPR nlast "${n} - 1")
        foreach(e RANGE ${nlast})
          string(JSON entry GET "${text}" tests ${i} properties ${p} value ${e})
          quoted(q "${entry}")
          string(APPEND words " ${q}")
          math(EXPR nenv "${nenv} + 1")
        endforeach()
      endif()
    endforeach()
  endif()
  math(EXPR alast "${args} - 1")
  foreach(a RANGE ${alast})
    string(JSON arg GET "${text}" tests ${i} command ${a})
    quoted(q "${arg}")
    string(APPEND words " ${q}")
  endforeach()
  quoted(qname "${name}")
  quoted(qdir "${dir}")
  math(EXPR number "${i} + 1000")
  file(WRITE "${out}/${number}.sh"
    "name=${qname}\ndir=${qdir}\nnenv=${nenv}\nset --${words}\n")
endforeach()
EOF
  cmake -Djson="$work/list.json" -Dout="$2" -P "$work/list.cmake" ||
    die "cannot read the list of $1"
}

passed=0
failed=0
failures=

# Prints what a log shows of a run: every skip, and for a failure the failing lines (or, when
# Qt Test gave none, the log's end).
show_log() {
  grep -E '^SKIP ' "$1" | sed 's/^/    /' || true
  [ "$2" = 0 ] && return 0
  if grep -q -E '^FAIL!' "$1"; then
    # Each failure with its details: actual, expected, location.
    awk '/^FAIL!/ { on = 1; print; next }
      on && (/^ / || /: failure location$/) { print; next }
      { on = 0 }' "$1" | sed 's/^/    /'
  else
    tail -n 25 "$1" | sed 's/^/    /'
  fi
}

# result NAME STATUS SECONDS LOG [NOTE]
result() {
  if [ "$2" = 0 ]; then
    echo "PASS $1 ($3 s)${5:+, $5}"
    passed=$((passed + 1))
  else
    case $2 in
      124 | 137) why="timed out after $timeout s" ;;
      *) why="status $2" ;;
    esac
    echo "FAIL $1 ($why, $3 s)${5:+, $5}"
    failed=$((failed + 1))
    failures="$failures $1"
  fi
  show_log "$4" "$2"
}

# run_windows DIR NENV ENTRY... PROGRAM ARG...: the program under Wine in DIR, with the NENV
# environment entries of its CTest setup; its output in $work/log.
run_windows() {
  dir=$1 nenv=$2 status=0
  shift 2
  # Wine hands WINEQT_X to a program as QT_X and drops the Unix QT_ variables. HOME is Wine's
  # own: a Windows program's home is its profile, emptied before each program.
  i=0 count=$#
  while [ $i -lt "$count" ]; do
    word=$1
    shift
    i=$((i + 1))
    if [ $i -le "$nenv" ]; then
      case $word in
        QT_*) word=WINE$word ;;
        HOME=* | ASAN_OPTIONS=* | UBSAN_OPTIONS=*) continue ;;
      esac
    elif [ $i -eq $((nenv + 1)) ]; then
      set -- "$@" wine
    fi
    set -- "$@" "$word"
  done
  # Every program starts from an empty profile, as each Linux test has a home of its own.
  find "$profile_unix" -mindepth 1 -delete 2>/dev/null || true
  mkdir -p "$profile_unix/Documents" "$profile_unix/Temp" "$profile_unix/AppData/Local/Temp"
  set -- env WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1 \
    "WINEQT_QPA_FONTDIR=$fonts_win" "WINEQT_PLUGIN_PATH=$plugins_win" "WINEPATH=$dll_path" \
    "ORVASTA_REPORT_DIR=$reports_win" "$@"
  case $program in
    *console*)
      # A console test needs a console: Wine makes one on a terminal, here script's, while the
      # output still goes into the log.
      line=
      for word in "$@"; do line="$line '$(printf %s "$word" | sed "s/'/'\\\\''/g")'"; done
      (cd "${dir:-$tree}" && HOME=$wine_home timeout -k 10 "$timeout" \
        script -qec "$line >'$work/log.crlf' 2>&1" /dev/null </dev/null >/dev/null 2>&1) ||
        status=$?
      ;;
    *)
      (cd "${dir:-$tree}" && HOME=$wine_home timeout -k 10 "$timeout" "$@") >"$work/log.crlf" 2>&1 ||
        status=$?
      ;;
  esac
  tr -d '\r' <"$work/log.crlf" >"$work/log"
  return "$status"
}

# run_linux DIR NENV ENTRY... PROGRAM ARG...: the program in DIR with its CTest environment
# and the variables the caller exported.
run_linux() {
  dir=$1
  shift 2
  (cd "${dir:-$linux_build}" && timeout -k 10 "$timeout" env "$@") >"$work/log" 2>&1
}

# run_all FOLDER RUNNER LABEL: every test of the list in FOLDER whose name matches $filter and,
# when $only is set, is one of its words.
run_all() {
  list=$1 runner=$2 note=$3
  for test in "$list"/*.sh; do
    [ -f "$test" ] || continue
    name='' dir='' nenv=0
    # shellcheck disable=SC1090 # written by list_tests
    . "$test"
    printf '%s\n' "$name" | grep -q -E "$filter" || continue
    if [ -n "${only+set}" ]; then
      case " $only " in
        *" $name "*) ;;
        *) continue ;;
      esac
    fi
    shift "$nenv"
    program=${1:-}
    # shellcheck disable=SC1090 # the same file, for the whole list again
    . "$test"
    if [ "$runner" = run_windows ]; then
      case $program in
        *.exe) ;;
        *)
          echo "NOTE $name runs no Windows program ($program): left to the Linux build"
          continue
          ;;
      esac
    fi
    start=$(date +%s)
    status=0
    "$runner" "$dir" "$nenv" "$@" || status=$?
    retried=$note
    # A test program prints its first line before any test runs: one that failed without a
    # byte of output never ran under Wine (seen now and then as a start that exits 1 at once),
    # so it is run once more, and the line says so.
    if [ "$status" != 0 ] && [ "$runner" = run_windows ] && [ ! -s "$work/log" ]; then
      echo "NOTE $name exited with status $status before printing anything: run once more"
      status=0
      "$runner" "$dir" "$nenv" "$@" || status=$?
      retried="${note:+$note, }run twice"
    fi
    result "$name" "$status" $(($(date +%s) - start)) "$work/log" "$retried"
  done
}

reports=$build/test-reports
rm -rf "$reports"
mkdir -p "$reports/windows" "$reports/linux"
fonts_win=$(winpath "$qt_fonts_dir")
plugins_win=$(winpath "$qt/plugins")
reports_win=$(winpath "$reports/windows")

say "the Windows build's tests under $(wine --version 2>/dev/null)"
list_tests "$tree" "$work/windows"
run_all "$work/windows" run_windows ""

# --- orvasta-cli.exe in a console -----------------------------------------------------------
# In one console (Wine's, on script's terminal, which takes the console's text as UTF-8): the
# code page a user set stays set after the program, and its accented help reads right in it.
if printf '%s\n' console_code_page | grep -q -E "$filter"; then
  cli_exe=$tree/orvasta-cli.exe
  [ -f "$cli_exe" ] || cli_exe=$tree/cli/orvasta-cli.exe
  start=$(date +%s)
  status=0
  (cd "$(dirname "$cli_exe")" && HOME=$wine_home LC_ALL=C.UTF-8 timeout -k 10 "$timeout" \
    script -qec "env WINEPATH='$dll_path' wine cmd /c 'chcp 850 & orvasta-cli.exe --help & chcp'" \
    /dev/null </dev/null >"$work/console.raw" 2>&1) || status=$?
  # The terminal's escapes out: a cursor moved right stands for that many spaces.
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\e\][^\a]*\a//g; s/\r//g' \
    "$work/console.raw" >"$work/log"
  pages=$(grep -o 'code page: [0-9]*' "$work/log" | tr '\n' ' ' || true)
  if [ "$status" = 0 ] && [ "$pages" != "code page: 850 code page: 850 " ]; then
    echo "the code pages before and after orvasta-cli.exe: ${pages:-none}" >>"$work/log"
    status=1
  fi
  if [ "$status" = 0 ] && ! grep -q -F 'orvasta-cli [OPÇÕES]                   simula um cenário' "$work/log"; then
    echo "no accented line of the help read back right" >>"$work/log"
    status=1
  fi
  result console_code_page "$status" $(($(date +%s) - start)) "$work/log" \
    "chcp 850 & orvasta-cli.exe --help & chcp"
fi

# --- the reports, read back by the Linux build ------------------------------------------------
# The programs that handed over reports: the first part of each name.
handed_over=$(find "$reports/windows" -name '*.pdf' -exec basename {} \; | sed 's/\..*//' |
  sort -u | tr '\n' ' ')
if [ -z "$handed_over" ]; then
  say "the Windows run handed over no report: nothing to read back"
elif [ ! -x "$linux_build/tests/compare_reports" ]; then
  echo "FAIL reading the reports back: $linux_build has no tests/compare_reports (make build)"
  failed=$((failed + 1))
  failures="$failures compare_reports"
else
  say "the reports, read back by the Linux build in $linux_build"
  list_tests "$linux_build" "$work/linux"
  only=$handed_over
  # The Linux runs set on the Windows run's faces, so that the two sets of reports differ only
  # where the programs do: fontconfig may give Helvetica another face (Nimbus Sans), whose line
  # height moves the page breaks.
  cat >"$work/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>Arial</string></test>
    <edit name="family" mode="assign" binding="strong"><string>Liberation Sans</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Helvetica</string></test>
    <edit name="family" mode="assign" binding="strong"><string>Liberation Sans</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Verdana</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
EOF
  FONTCONFIG_FILE=$work/fonts.conf
  export FONTCONFIG_FILE
  # The Linux reports of the same names, written by the Linux tests as they check their own.
  ORVASTA_REPORT_DIR=$reports/linux
  export ORVASTA_REPORT_DIR
  run_all "$work/linux" run_linux "on Linux, handing over its reports"
  unset ORVASTA_REPORT_DIR
  # Every check of the Linux tests, made on the Windows reports.
  ORVASTA_REPORTS_FROM=$reports/windows
  export ORVASTA_REPORTS_FROM
  run_all "$work/linux" run_linux "on Linux, reading the Windows reports"
  unset ORVASTA_REPORTS_FROM only
  start=$(date +%s)
  status=0
  "$linux_build/tests/compare_reports" "$reports/windows" "$reports/linux" >"$work/log" 2>&1 ||
    status=$?
  result compare_reports "$status" $(($(date +%s) - start)) /dev/null \
    "the Windows reports beside the Linux ones"
  sed 's/^/    /' "$work/log"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ] || {
  say "failed:$failures (the reports are in $reports)"
  exit 1
}
