#!/usr/bin/env bash
# Runs a QTest program under Wine and prints its report. Told to write to
# standard output, the Windows build of QTest (Qt 6.4) writes through
# OutputDebugString, where only a debugger sees it, because Qt logs to
# standard error only when it believes a console is attached, and under
# ctest and Wine 8 none is; a file works whatever the console.
#
#   QTestUnderWine.sh WINE PROGRAM [ARGUMENTS...]
set -u
report=$(mktemp --suffix=.txt)
trap 'rm -f "$report"' EXIT
"$@" -o "Z:${report//\//\\},txt"
status=$?
cat "$report"
exit $status
