#!/bin/sh
# Makes the wine prefix the in-process panel test runs in, once: wine draws windows there
# with its null display driver, so the test needs no X server and shows nothing.
set -e
export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine=${2:-wine}
if [ -f "$WINEPREFIX/null-display" ]; then
  exit 0
fi
wineboot -i >/dev/null 2>&1 || true
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -w
touch "$WINEPREFIX/null-display"
