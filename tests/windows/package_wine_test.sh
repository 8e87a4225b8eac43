#!/usr/bin/env bash
# The Windows installer as a user runs it, under wine: a silent
# install (/S) puts the files of the portable zip under Program Files with a Start-menu
# folder holding the panel and a screenctl prompt; the installed screenctl.exe draws a text frame byte for byte as the Linux build
# does, from the fonts installed beside it; a silent uninstall leaves no file, folder,
# shortcut or registry entry behind.
# Usage: package_wine_test.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
installer=$(ls "$windows"/screensetup-*-setup.exe)
zip=$(ls "$windows"/screensetup-*-windows-x86_64.zip)
# scripts/test-windows hands over the prefix of its run (SCREENSETUP_WINEPREFIX), where
# nothing else installs this program; alone, the test makes a fresh prefix of its own.
if [ -n "${SCREENSETUP_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$SCREENSETUP_WINEPREFIX
else
  export WINEPREFIX="$windows/wineprefix-package"
  rm -rf "$WINEPREFIX"
fi
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY
wineboot -i >/dev/null 2>&1 || true
failed=0
fail() { echo "FAIL: $*"; failed=1; }

folder="$WINEPREFIX/drive_c/Program Files/screensetup"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/screensetup"
rm -rf "$folder" "$menu"  # what an earlier run that failed half-way may have left

wine "$installer" /S
wineserver -w
[ -d "$folder" ] || { echo "FAIL: nothing installed in $folder"; exit 1; }

# The installed files are those of the zip, and the uninstaller.
installed=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
zipped=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
[ "$installed" = "$(printf '%s\nuninstall.exe' "$zipped" | sort)" ] ||
  fail "installed files differ from the zip: $installed"
for entry in screensetup.lnk screenctl.lnk; do
  [ -f "$menu/$entry" ] || fail "no Start-menu entry $entry"
done
[ -f "$folder/screensetup.exe" ] || fail "no screensetup.exe installed"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\screensetup' \
  >/dev/null 2>&1 || fail "no uninstall entry in the registry"

# Run from a folder without font files: both programs take the fonts installed with them.
scratch=$(mktemp -d)
cd "$scratch"
expected=$("$linux/tools/screenctl/screenctl" frame text --text "Hello 你好 Ü")
got=$(wine 'C:\Program Files\screensetup\screenctl.exe' frame text --text "Hello 你好 Ü") ||
  fail "installed screenctl.exe failed"
[ "$got" = "$expected" ] || fail "installed screenctl.exe drew $got, Linux $expected"
cd /
rm -rf "$scratch"

wine 'C:\Program Files\screensetup\uninstall.exe' /S
wineserver -w  # the uninstaller runs on from a copy of itself
[ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
[ ! -e "$menu" ] || fail "Start-menu folder left behind"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\screensetup' \
  >/dev/null 2>&1 || fail "uninstall entry left in the registry"
wineserver -k || true
[ "$failed" -eq 0 ] && echo "package_wine_test: passed"
exit "$failed"
