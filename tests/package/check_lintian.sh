#!/usr/bin/env bash
# Runs lintian on the .deb that check_package.sh made in SCRATCH; any error fails, the
# warnings are printed. Exit 77 (skipped) when lintian is not installed.
#   check_lintian.sh SCRATCH
set -euo pipefail
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }
deb=$1/screensetup.deb
[ -e "$deb" ] || { echo "FAIL: no package at $deb" >&2; exit 1; }
report=$(lintian --no-tag-display-limit "$deb" 2>&1) || true
echo "$report"
if grep -q '^E: ' <<<"$report"; then
  echo "FAIL: lintian reports errors" >&2
  exit 1
fi
