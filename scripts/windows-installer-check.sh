#!/bin/sh
# Proves the Windows installer under Wine, in a new Wine prefix and a throw-away home:
#   sh scripts/windows-installer-check.sh BUILD_DIR [LINUX_CLI]
# Checks that the installer asks for no rights (asInvoker), installs BUILD_DIR/OrvASTA-*-setup.exe
# silently for the user with /PATH and /DESKTOP (the user's PATH, seeded first, gets <folder>\cli
# alone, which holds a statically linked orvasta-cli.exe that runs from there) and again over
# itself (upgraded in place: one entry, one shortcut), checks the files, the Start-menu
# shortcut, the uninstall key and the "Abrir com" entries for .csv and .txt (the types' default
# handlers left as they were), opens the installed program and looks for its window, runs
# the installed orvasta-cli and compares its output with LINUX_CLI's (the Linux build's
# orvasta-cli; without it the comparisons are skipped), uninstalls silently and checks that
# everything installed is gone, the PATH entry alone, while the user's report and files stay;
# PATHs too long for the entry are left alone; then the same for all users, with a silent
# install for the user beside it, which leaves that one alone; and the portable zip, unpacked
# into a folder whose path has spaces and accents. One line per check; exits 1 when any fails.
# ORVASTA_SCREENSHOT=FILE.png  also saves a picture of the program's window (under openbox)
set -eu

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 BUILD_DIR [LINUX_CLI]" >&2; exit 2; }
build=$(cd "$1" && pwd)
linux_cli=${2:-}
[ -z "$linux_cli" ] || linux_cli=$(cd "$(dirname "$linux_cli")" && pwd)/$(basename "$linux_cli")

for tool in wine wineboot wineserver winepath xvfb-run xwininfo xdotool unzip; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing" >&2; exit 2; }
done
set -- "$build"/OrvASTA-*-setup.exe
[ $# -eq 1 ] && [ -f "$1" ] || { echo "no single OrvASTA-*-setup.exe in $build" >&2; exit 2; }
setup=$1
deploy=$build/OrvASTA
[ -d "$deploy" ] || { echo "$deploy is missing (scripts/windows-package.sh makes it)" >&2; exit 2; }

# The program needs a display; a headless run gets its own X server.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$build" ${linux_cli:+"$linux_cli"}
fi

work=$(mktemp -d)
# Unix file names are UTF-8 to Wine; the portable folder's name has accents.
export LC_ALL=C.UTF-8
# Wine writes menu entries and links the profile's Documents under $HOME: a home of its own.
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:-$work}/.cache}"
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all
# No Mono or Gecko: their install prompts would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
wm_pid=""
cleanup() {
  [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

failures=0
pass() { printf 'ok    %s\n' "$*"; }
fail() { printf 'FAIL  %s\n' "$*"; failures=$((failures + 1)); }
alive() { kill -0 "$1" 2>/dev/null; }
check() {  # DESCRIPTION COMMAND...
  what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# Runs a Windows program and waits until every process it started in the prefix has ended.
wine_and_wait() { wine "$@"; timeout 120 wineserver -w; }
winenv() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_of() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# A shortcut's target, working folder and icon (MS-SHLLINK: the header, the ID list, LinkInfo's
# local base path, then the counted UTF-16 strings), one "name=value" a line; characters past
# ASCII come out as '?'.
lnk_fields() {
  od -An -v -tu1 "$1" | awk '
    { for (i = 1; i <= NF; i++) b[n++] = $i }
    function u16(p) { return b[p] + 256 * b[p + 1] }
    function has(x, bit) { return int(x / bit) % 2 }
    function u32(p) { return u16(p) + 65536 * u16(p + 2) }
    function ustr(p, count,   s, i, c) {
      s = ""
      for (i = 0; i < count; i++) {
        c = u16(p + 2 * i)
        if (c == 0) break
        s = s (c < 128 ? sprintf("%c", c) : "?")
      }
      return s
    }
    END {
      flags = u32(20); pos = 76
      if (has(flags, 1)) pos += 2 + u16(pos)
      if (has(flags, 2)) {
        base = pos + u32(pos + 16); target = ""
        for (i = base; b[i] != 0; i++) target = target sprintf("%c", b[i])
        print "target=" target
        pos += u32(pos)
      }
      split("name relative workdir arguments icon", names, " ")
      unicode = has(flags, 128)
      for (k = 1; k <= 5; k++) {
        if (!has(flags, 2 ^ (k + 1))) continue
        count = u16(pos); pos += 2
        print names[k] "=" (unicode ? ustr(pos, count) : "")
        pos += unicode ? 2 * count : count
      }
    }'
}
lnk_field() { lnk_fields "$1" | sed -n "s/^$2=//p"; }

# The deployment folder's files, each with its copy under DIR, byte for byte.
same_files() {
  (cd "$deploy" && find . -type f) | while read -r f; do
    cmp -s "$deploy/$f" "$1/$f" || { echo "      differs or missing: $f"; return 1; }
  done
}
none_left() {
  (cd "$deploy" && find . -type f) | while read -r f; do
    [ ! -e "$1/$f" ] || { echo "      still there: $f"; return 1; }
  done
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
key_gone() { ! key_exists "$1"; }
key_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
has_value() { wine reg query "$1" /v "$2" >/dev/null 2>&1; }
key_type() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *\(REG_[A-Z_]*\).*/\1/p"; }
# A key's default value; empty when it has none.
default_value() {
  wine reg query "$1" /ve 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *([^)]*) *REG_[A-Z_]* *//p' | grep -v '^(value not set)$' || true
}

# "Abrir com" as the installer registers it under CLASSES for the program installed in DIR_WIN:
#   open_with_registered WHAT CLASSES DIR_WIN
open_with_registered() {
  app_key="$2\\Applications\\orvasta.exe"
  check "$1: \"Abrir com\" opens the file with orvasta.exe" \
    test "$(default_value "$app_key\\shell\\open\\command")" = "\"$3\\orvasta.exe\" \"%1\""
  check "$1: \"Abrir com\" names it OrvASTA" test "$(key_value "$app_key" FriendlyAppName)" = OrvASTA
  for ext in csv txt; do
    check "$1: .$ext is among its supported types" has_value "$app_key\\SupportedTypes" ".$ext"
    check "$1: it is in .$ext's list of programs" key_exists "$2\\.$ext\\OpenWithList\\orvasta.exe"
  done
}
open_with_removed() {  # WHAT CLASSES
  check "$1: the application's key is gone" key_gone "$2\\Applications\\orvasta.exe"
  for ext in csv txt; do
    check "$1: it is gone from .$ext's list of programs" \
      key_gone "$2\\.$ext\\OpenWithList\\orvasta.exe"
  done
}

echo "Wine prefix $WINEPREFIX ($(wine --version))"
wineboot -i >/dev/null 2>&1
wineserver -w || true
# Sans-serif faces: the program asks for Arial, Helvetica and Verdana by name.
fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
[ ! -d /usr/share/wine/fonts ] || cp /usr/share/wine/fonts/* "$fonts/"
for face in Arial Helvetica; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "Liberation Sans" /f >/dev/null 2>&1
done
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Verdana /d "DejaVu Sans" /f >/dev/null 2>&1

# The user's own default program for .csv, and the system's for .txt: neither changes.
user_classes='HKCU\Software\Classes'
machine_classes='HKLM\Software\Classes'
wine reg add "$user_classes\\.csv" /ve /d "Planilha.CSV" /f >/dev/null 2>&1
[ -n "$(default_value 'HKCR\.txt')" ] ||
  wine reg add "$machine_classes\\.txt" /ve /d txtfile /f >/dev/null 2>&1
txt_default=$(default_value 'HKCR\.txt')
defaults_kept() {  # WHAT
  check "$1: .csv still opens by default with the user's program" \
    test "$(default_value "$user_classes\\.csv")" = Planilha.CSV
  check "$1: .txt still opens by default with '$txt_default'" \
    test "$(default_value 'HKCR\.txt')" = "$txt_default"
  check "$1: no default program for .txt of the user's" \
    test -z "$(default_value "$user_classes\\.txt")"
}

# The installer asks for no rights of its own: its manifest's level is asInvoker.
check "the installer's manifest requests asInvoker" \
  sh -c 'LC_ALL=C grep -aoE "requestedExecutionLevel level=\"[A-Za-z]*\"" "$1" | grep -qx "requestedExecutionLevel level=\"asInvoker\""' \
  sh "$setup"

# --- for the user ----------------------------------------------------------------------------
local_app_data=$(winenv LOCALAPPDATA)
inst_win="$local_app_data\\Programs\\OrvASTA"
inst=$(unix_of "$inst_win")
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvASTA'
lnk=$(unix_of "$(winenv APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\OrvASTA.lnk")
desktop_lnk=$(unix_of "$(winenv USERPROFILE)\\Desktop")/OrvASTA.lnk
env_key='HKCU\Environment'
# The user's PATH before: an expandable entry, and entries that begin with the text the
# installer adds, which are not it.
seed_path="%USERPROFILE%\\bin;C:\\Ferramentas;$inst_win\\cli-antigo;$inst_win\\cli\\extra;;D:\\fim"
wine reg add "$env_key" /v Path /t REG_EXPAND_SZ /d "$seed_path" /f >/dev/null 2>&1
cli_entry="$inst_win\\cli"

wine "$setup" /S /PATH /DESKTOP
check "/PATH: the user's PATH gets $cli_entry at its end, the rest as it was" \
  test "$(key_value "$env_key" Path)" = "$seed_path;$cli_entry"
check "/PATH: the PATH stays REG_EXPAND_SZ" test "$(key_type "$env_key" Path)" = REG_EXPAND_SZ
check "cli\\ holds orvasta-cli.exe alone" \
  test "$(cd "$inst/cli" && find . -mindepth 1 | tr '\n' ' ')" = "./orvasta-cli.exe "
objdump=x86_64-w64-mingw32-objdump
system_imports_only() {  # EXE: every DLL it imports is Windows' own
  ! "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r' |
    tr '[:upper:]' '[:lower:]' |
    grep -qvxE 'kernel32\.dll|msvcrt\.dll|ole32\.dll|shell32\.dll|user32\.dll|advapi32\.dll|api-ms-win-.*'
}
if command -v "$objdump" >/dev/null 2>&1; then
  check "cli\\orvasta-cli.exe imports Windows' own DLLs only" system_imports_only "$inst/cli/orvasta-cli.exe"
fi
cli_version=$(cd "$work" && wine "$cli_entry\\orvasta-cli.exe" --version </dev/null 2>&1 | tr -d '\r' | head -n 1)
check "cli\\orvasta-cli.exe --version runs from there: $cli_version" \
  sh -c 'case "$1" in *"$2"*) exit 0 ;; esac; exit 1' sh "$cli_version" "$(basename "$setup" | sed 's/^OrvASTA-//; s/-setup\.exe$//')"
check "/DESKTOP: a desktop shortcut OrvASTA.lnk" test -f "$desktop_lnk"
if [ -f "$desktop_lnk" ]; then
  check "/DESKTOP: the desktop shortcut opens orvasta.exe" \
    test "$(lnk_field "$desktop_lnk" target)" = "$inst_win\\orvasta.exe"
fi

# The same version again, over it: upgraded in place.
echo "the user's own notes" >"$inst/anotacoes.txt"
wine_and_wait "$setup" /S /PATH /DESKTOP
shortcuts_in() { find -H "$1" -maxdepth 1 -iname '*orvasta*.lnk' | wc -l; }
check "upgrade: one Start-menu shortcut" test "$(shortcuts_in "$(dirname "$lnk")")" -eq 1
check "upgrade: one desktop shortcut" test "$(shortcuts_in "$(dirname "$desktop_lnk")")" -eq 1
uninstall_entries() {  # ROOT: how many OrvASTA keys its uninstall list has
  wine reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" 2>/dev/null | tr -d '\r' |
    grep -ci '\\OrvASTA$' || true
}
check "upgrade: one uninstall entry, the user's" \
  sh -c '[ "$1" -eq 1 ] && [ "$2" -eq 0 ]' sh "$(uninstall_entries HKCU)" "$(uninstall_entries HKLM)"
check "upgrade: $cli_entry once in the PATH" test "$(key_value "$env_key" Path)" = "$seed_path;$cli_entry"
check "upgrade: the user's file in the folder stays" test -f "$inst/anotacoes.txt"
rm -f "$inst/anotacoes.txt"
# Into another folder (/D=): the earlier installation goes whole, its PATH entry with it.
other_win='C:\Outra\OrvASTA'
other=$(unix_of "$other_win")
wine_and_wait "$setup" /S /PATH /DESKTOP /D="$other_win"
check "moved by /D=: installed into $other_win" same_files "$other"
check "moved by /D=: nothing left in $inst_win" test ! -e "$inst"
check "moved by /D=: one uninstall entry, naming $other_win" \
  sh -c '[ "$1" -eq 1 ] && [ "$2" = "$3" ]' sh "$(uninstall_entries HKCU)" \
  "$(key_value "$key" InstallLocation)" "$other_win"
check "moved by /D=: the PATH names the new cli\\ alone" \
  test "$(key_value "$env_key" Path)" = "$seed_path;$other_win\\cli"
check "moved by /D=: one Start-menu shortcut" test "$(shortcuts_in "$(dirname "$lnk")")" -eq 1
wine_and_wait "$setup" /S /PATH /DESKTOP /D="$inst_win"
check "moved back: nothing left in $other_win" test ! -e "$other"

check "installed for the user into $inst_win" same_files "$inst"
check "the uninstaller is there" test -f "$inst/desinstalar.exe"
check "Start-menu shortcut OrvASTA.lnk" test -f "$lnk"
if [ -f "$lnk" ]; then
  check "the shortcut opens orvasta.exe" test "$(lnk_field "$lnk" target)" = "$inst_win\\orvasta.exe"
  check "the shortcut starts in the installation folder" \
    test "$(lnk_field "$lnk" workdir)" = "$inst_win"
  check "the shortcut's icon is installed" test -f "$(unix_of "$(lnk_field "$lnk" icon)")"
fi
check "uninstall key $key" key_exists "$key"
check "  DisplayName OrvASTA" test "$(key_value "$key" DisplayName)" = OrvASTA
check "  Publisher Equipe OrvASTA" test "$(key_value "$key" Publisher)" = "Equipe OrvASTA"
check "  QuietUninstallString" \
  test "$(key_value "$key" QuietUninstallString)" = "\"$inst_win\\desinstalar.exe\" /S"
version=$(basename "$setup" | sed 's/^OrvASTA-//; s/-setup\.exe$//')
check "  DisplayVersion $version" test "$(key_value "$key" DisplayVersion)" = "$version"
check "  the version is the project's, major.minor.release" test "$version" = \
  "$(sed -n 's/^  VERSION \([0-9]*\.[0-9]*\.[0-9]*\)$/\1/p' "$(dirname "$0")/../CMakeLists.txt")"
# Each program's version resource, as the file's properties show it: the version's text and
# its four numbers (VS_FIXEDFILEINFO: after its signature BD 04 EF FE and its own version, two
# little-endian words of two numbers each, the first number in each word's upper half).
resource_version() {  # FILE: "text numbers", e.g. "1.5.1 1.5.1.0"
  text=$(strings -el -n 1 "$1" | grep -A1 -x ProductVersion | sed -n 2p)
  at=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$1" | head -n 1 | cut -d: -f1)
  [ -n "$at" ] || { echo "$text (no VS_FIXEDFILEINFO)"; return; }
  # shellcheck disable=SC2046 # the numbers are words
  set -- $(od -An -v -tu2 -j $((at + 8)) -N 8 "$1")
  echo "$text $2.$1.$4.$3"
}
for program in orvasta.exe orvasta-cli.exe; do
  check "  $program's version resource: $version" \
    test "$(resource_version "$(unix_of "$inst_win\\$program")")" = "$version $version.0"
done
open_with_registered "for the user" "$user_classes" "$inst_win"
defaults_kept "for the user"

# The program, started as the shortcut starts it: from its folder.
if [ -n "${ORVASTA_SCREENSHOT:-}" ] && command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
fi
opens_window() {  # WHAT UNIX_DIR EXE: EXE started in UNIX_DIR shows its window and stays open
  (cd "$2" && exec wine "$3") >"$work/program.log" 2>&1 &
  program=$!
  shown=no
  for _ in $(seq 1 60); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"OrvASTA - Simulador'; then shown=yes; break; fi
    alive "$program" || break
    sleep 0.5
  done
  check "$1: orvasta.exe shows its window" test "$shown" = yes
  sleep 3
  check "$1: orvasta.exe is still running 3 s later" alive "$program"
}
close_program() {
  kill "$program" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w || true
}
opens_window installed "$inst" "$inst_win\\orvasta.exe"
if [ -n "${ORVASTA_SCREENSHOT:-}" ]; then
  import -window root "$ORVASTA_SCREENSHOT" && echo "      screenshot: $ORVASTA_SCREENSHOT"
fi
close_program

# A record named on the command line, as "Abrir com" names it: the program starts on "Medição"
# with it, and Ctrl+Shift+P there fits it and writes the measurement report.
record=$work/sala.csv
{
  echo "time,co2"
  minute=0
  while [ $minute -le 120 ]; do
    printf '2025-03-18 %02d:%02d:00,%d\n' $((8 + minute / 60)) $((minute % 60)) \
      $((420 + 1500 * 1000 / (1000 + minute * 25)))
    minute=$((minute + 1))
  done
} >"$record"
measurement_pdf=$(unix_of "$(winenv USERPROFILE)\\Documents\\Orvasta")/OrvASTA-medicao.pdf
rm -f "$measurement_pdf"
(cd "$inst" && exec wine "$inst_win\\orvasta.exe" "$(winepath -w "$record")") \
  >"$work/program.log" 2>&1 &
program=$!
window=""
for _ in $(seq 1 60); do
  window=$(xdotool search --name 'OrvASTA - Simulador' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  alive "$program" || break
  sleep 0.5
done
check "installed: orvasta.exe ARQUIVO shows its window" test -n "$window"
if [ -n "$window" ]; then
  sleep 3
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+shift+p
  for _ in $(seq 1 60); do
    [ -s "$measurement_pdf" ] && break
    sleep 0.5
  done
fi
check "installed: Ctrl+Shift+P on the record writes Documents\\Orvasta\\OrvASTA-medicao.pdf" \
  sh -c 'head -c 5 "$1" | grep -q "%PDF-"' sh "$measurement_pdf"
close_program

# The command-line program, against the Linux build on the same scenarios.
runs=$work/runs
mkdir -p "$runs"
printf 'volume,ach,ocupantes,duracao\n220,0.3,30,60\n80,1.5,12,45\n1000,0.1,200,480\n' \
  >"$runs/salas.csv"
cli_case() {  # NAME ARGUMENTS...: runs both programs in $runs/win and $runs/linux
  name=$1
  shift
  mkdir -p "$runs/win/$name" "$runs/linux/$name"
  cp "$runs/salas.csv" "$runs/win/$name/"
  cp "$runs/salas.csv" "$runs/linux/$name/"
  status=0
  (cd "$runs/win/$name" && wine "$inst_win\\orvasta-cli.exe" "$@" </dev/null) \
    >"$runs/win/$name.out" 2>"$runs/win/$name.err" || status=$?
  if [ "$status" -ne 0 ]; then
    fail "orvasta-cli $* (status $status: $(head -c 300 "$runs/win/$name.err"))"
    return
  fi
  if [ -z "$linux_cli" ]; then
    check "orvasta-cli $* (no Linux build to compare with)" test -s "$runs/win/$name.out"
    return
  fi
  (cd "$runs/linux/$name" && "$linux_cli" "$@" </dev/null) >"$runs/linux/$name.out" 2>&1 || true
  tr -d '\r' <"$runs/win/$name.out" >"$runs/win/$name.lf"
  if cmp -s "$runs/win/$name.lf" "$runs/linux/$name.out"; then
    pass "orvasta-cli $*: the same output as on Linux"
  else
    fail "orvasta-cli $*: not the output of Linux"
    diff "$runs/linux/$name.out" "$runs/win/$name.lf" | head -n 10 | sed 's/^/      /'
  fi
}
cli_case ocupantes --ocupantes 25 --ar-condicionado
cli_case serie-stdout --duracao 3 --serie -
cli_case json --json --limite 1000
cli_case lote lote salas.csv
cli_case serie-file --duracao 30 --serie s.csv
if [ -n "$linux_cli" ]; then
  check "--serie s.csv: the file is byte for byte Linux's" \
    cmp -s "$runs/win/serie-file/s.csv" "$runs/linux/serie-file/s.csv"
fi

# --- uninstalling for the user ---------------------------------------------------------------
# An entry the user put after the installer's: the uninstall takes out the installer's alone,
# from the middle.
wine reg add "$env_key" /v Path /t REG_EXPAND_SZ /d "$seed_path;$cli_entry;E:\\depois" /f >/dev/null 2>&1
reports=$(unix_of "$(winenv USERPROFILE)\\Documents\\Orvasta")
mkdir -p "$reports"
echo "%PDF-1.4 a report the user keeps" >"$reports/OrvASTA.pdf"
echo "the user's own notes" >"$inst/anotacoes.txt"
# The uninstaller copies itself away and returns at once; the copy is waited for with the
# rest of the prefix.
wine_and_wait "$inst_win\\desinstalar.exe" /S
check "uninstalled: the program's files are gone" none_left "$inst"
check "uninstalled: the uninstaller is gone" test ! -e "$inst/desinstalar.exe"
check "uninstalled: the shortcut is gone" test ! -e "$lnk"
check "uninstalled: the uninstall key is gone" sh -c '! wine reg query "$1" >/dev/null 2>&1' sh "$key"
open_with_removed "uninstalled" "$user_classes"
defaults_kept "uninstalled"
check "uninstalled: the user's report Documents\\Orvasta\\OrvASTA.pdf stays" \
  test -f "$reports/OrvASTA.pdf"
check "uninstalled: the user's file in the folder stays, with the folder" \
  test -f "$inst/anotacoes.txt"
check "uninstalled: the PATH is as it was, $cli_entry alone gone" \
  test "$(key_value "$env_key" Path)" = "$seed_path;E:\\depois"
check "uninstalled: the PATH stays REG_EXPAND_SZ" test "$(key_type "$env_key" Path)" = REG_EXPAND_SZ
check "uninstalled: cli\\ is gone" test ! -e "$inst/cli"
check "uninstalled: the desktop shortcut is gone" test ! -e "$desktop_lnk"
rm -f "$inst/anotacoes.txt"

# A PATH that the entry would make longer than NSIS's strings (1024 characters with the
# terminator), or that is already longer, is left as it is, by the install and the uninstall.
long_entry() {  # LENGTH: "C:\\ferramentas\\aaaa…;" entries of 32 characters, LENGTH in all
  awk -v n="$1" 'BEGIN { s = ""; while (length(s) + 32 <= n) s = s "C:\\ferramentas\\" sprintf("%016d", length(s)) ";"
    while (length(s) < n) s = s "x"; printf "%s", s }'
}
# The longest PATH that takes ";<entry>" within 1023 characters gets it, as REG_SZ.
fits=$((1023 - 1 - ${#cli_entry}))
long_path=$(long_entry "$fits")
wine reg add "$env_key" /v Path /t REG_SZ /d "$long_path" /f >/dev/null 2>&1
wine_and_wait "$setup" /S /PATH
check "PATH of $fits characters: /PATH adds the entry, to 1023" \
  test "$(key_value "$env_key" Path)" = "$long_path;$cli_entry"
check "PATH of $fits characters: it stays REG_SZ" test "$(key_type "$env_key" Path)" = REG_SZ
wine_and_wait "$inst_win\\desinstalar.exe" /S
check "PATH of $fits characters: the uninstall takes the entry out again" \
  test "$(key_value "$env_key" Path)" = "$long_path"
for length in $((fits + 1)) 1023 1500; do
  long_path=$(long_entry "$length")
  wine reg add "$env_key" /v Path /t REG_SZ /d "$long_path" /f >/dev/null 2>&1
  wine_and_wait "$setup" /S /PATH
  check "PATH of $length characters: /PATH leaves it alone" \
    test "$(key_value "$env_key" Path)" = "$long_path"
  check "PATH of $length characters: installed all the same" key_exists "$key"
  wine_and_wait "$inst_win\\desinstalar.exe" /S
  check "PATH of $length characters: the uninstall leaves it alone" \
    test "$(key_value "$env_key" Path)" = "$long_path"
done
wine reg delete "$env_key" /v Path /f >/dev/null 2>&1
# No PATH of the user's at all: /PATH makes one, the uninstall removes it.
wine_and_wait "$setup" /S /PATH
check "no PATH before: /PATH makes it $cli_entry, expandable" \
  sh -c '[ "$1" = "$2" ] && [ "$3" = REG_EXPAND_SZ ]' sh "$(key_value "$env_key" Path)" "$cli_entry" \
  "$(key_type "$env_key" Path)"
wine_and_wait "$inst_win\\desinstalar.exe" /S
check "no PATH before: none after the uninstall" sh -c '! wine reg query "$1" /v Path >/dev/null 2>&1' sh "$env_key"

# --- for all users ---------------------------------------------------------------------------
wine "$setup" /S /AllUsers
all_win="$(winenv ProgramFiles)\\OrvASTA"
all=$(unix_of "$all_win")
all_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvASTA'
all_lnk=$(unix_of "$(winenv ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs\\OrvASTA.lnk")
check "/AllUsers: installed into $all_win" same_files "$all"
check "/AllUsers: the shortcut is in the common Start menu" test -f "$all_lnk"
check "/AllUsers: the uninstall key is the machine's" key_exists "$all_key"
check "/AllUsers: nothing in the user's key" sh -c '! wine reg query "$1" >/dev/null 2>&1' sh "$key"
open_with_registered "/AllUsers" "$machine_classes" "$all_win"
check "/AllUsers: no \"Abrir com\" entry of the user's" \
  key_gone "$user_classes\\Applications\\orvasta.exe"
defaults_kept "/AllUsers"

# A silent install for the user over one for all users leaves that one alone: both stand, each
# with its own entry, shortcut and "Abrir com".
wine_and_wait "$setup" /S
check "/S over all users: the all-users installation stays" same_files "$all"
check "/S over all users: the machine's key stays" key_exists "$all_key"
check "/S over all users: installed for the user beside it" key_exists "$key"
check "/S over all users: the common shortcut stays" test -f "$all_lnk"
open_with_registered "/S over all users, the user's" "$user_classes" "$inst_win"
open_with_registered "/S over all users, the machine's" "$machine_classes" "$all_win"
wine_and_wait "$inst_win\\desinstalar.exe" /S
check "the user's uninstalled beside all users: the user's key is gone" key_gone "$key"
open_with_removed "the user's uninstalled beside all users" "$user_classes"
open_with_registered "the user's uninstalled beside all users, the machine's" "$machine_classes" "$all_win"

wine_and_wait "$all_win\\desinstalar.exe" /S
check "/AllUsers uninstalled: the folder is gone" test ! -e "$all"
check "/AllUsers uninstalled: the shortcut is gone" test ! -e "$all_lnk"
check "/AllUsers uninstalled: the machine's key is gone" \
  sh -c '! wine reg query "$1" >/dev/null 2>&1' sh "$all_key"
open_with_removed "/AllUsers uninstalled" "$machine_classes"
defaults_kept "/AllUsers uninstalled"

# --- the portable zip, from a folder whose path has spaces and accents ---------------------
zip_file=$(ls "$build"/OrvASTA-*-portable.zip 2>/dev/null | head -n 1)
if [ -n "$zip_file" ]; then
  place="$(unix_of "$(winenv USERPROFILE)")/Pen drive/Cópia OrvASTA"
  mkdir -p "$place"
  unzip -q "$zip_file" -d "$place"
  portable=$place/$(basename "$zip_file" -portable.zip)
  opens_window "portable, in Pen drive\\Cópia OrvASTA" "$portable" orvasta.exe
  close_program
  status=0
  (cd "$portable" && wine orvasta-cli.exe --duracao 3 --serie - </dev/null) \
    >"$runs/portable.out" 2>&1 || status=$?
  check "portable: orvasta-cli runs there, with the installed one's output" \
    sh -c '[ "$1" -eq 0 ] && cmp -s "$2" "$3"' sh "$status" "$runs/portable.out" \
    "$runs/win/serie-stdout.out"
else
  fail "no OrvASTA-*-portable.zip in $build"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
