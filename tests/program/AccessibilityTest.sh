#!/usr/bin/env bash
# The program as a screen reader user meets it: started on a desktop with
# the accessibility bus on, and driven through AT-SPI only by
# ScreenReaderClient.py.
#
#   AccessibilityTest.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/display.sh"
own_display 1024x768x24 "$@"
program=$1
client=$(dirname "$0")/ScreenReaderClient.py
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# An empty line and a line holding an LF before the third address, so that
# the boxes' rows differ.
printf '0001 AA\r\n\r\n0002 B\nC\r\n0003 CC\r\n0004 DD\r\nFin du fichier  pour Quartz = 10 MHZ\r\n' \
  >"$scratch/reader.cfg"
# The same but for one entry changed and one only in the reference.
printf '0001 AA\r\n0002 B\nC\r\n0003 XX\r\n0004 DD\r\n0009 ZZ\r\n' >"$scratch/reference.cfg"
# A variant beside it, for several references at once: the same as the file
# on 0003, without 0004.
printf '0001 AA\r\n0002 B\nC\r\n0003 CC\r\n' >"$scratch/variant.cfg"

# Its addresses come to more characters than a D-Bus message may carry
# (128 MiB), were an event to carry them all.
huge_lines=8500000
/usr/bin/python3 -c '
import sys
with open(sys.argv[1], "wb") as out:
    for start in range(0, int(sys.argv[2]), 100000):
        stop = min(start + 100000, int(sys.argv[2]))
        out.write(b"".join(b"%06X %02X\r\n" % (i, i & 0xFF) for i in range(start, stop)))
' "$scratch/huge.cfg" "$huge_lines"

# The dialogs' own texts in one language, whatever the machine's.
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A session bus of its own, on which the accessibility bus starts when asked
# for; a desktop with a screen reader turns it on as the first dbus-send does.
# The client's Python is the system's, which has pyatspi. openbox manages
# the windows, as on a desktop.
dbus-run-session -- bash "$(dirname "$0")/../../scripts/with-window-manager" bash -c '
  set -euo pipefail
  dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
    >/dev/null
  "$1" >"$3/program.log" 2>&1 &
  running=$!
  status=0
  timeout 240 /usr/bin/python3 "$2" "$3/reader.cfg" "$3/huge.cfg" "$4" "$3/reference.cfg" || status=$?
  kill "$running" 2>/dev/null || true
  wait "$running" 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "the program said:"
    cat "$3/program.log"
  fi
  exit "$status"
' accessibility "$program" "$client" "$scratch" "$huge_lines" 2>&1 |
  grep -v -e '^dbus-daemon\[' -e '^SpiRegistry daemon is running' || exit "${PIPESTATUS[0]}"
