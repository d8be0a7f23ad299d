#!/usr/bin/env bash
# Runs a QTest program under Wine and prints its report. Told to write to
# standard output, the Windows build of QTest writes where only a debugger
# sees it; a file works.
#
#   QTestUnderWine.sh WINE PROGRAM [ARGUMENTS...]
set -u
report=$(mktemp --suffix=.txt)
trap 'rm -f "$report"' EXIT
"$@" -o "Z:${report//\//\\},txt"
status=$?
cat "$report"
exit $status
