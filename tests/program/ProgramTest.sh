#!/usr/bin/env bash
# Checks the program as it is linked, not a test build that links more:
# its command line, and its own icon on its window under a real X server.
#
#   ProgramTest.sh VERSION PROGRAM [RUNNER...]
#
# RUNNER, such as wine, starts the program when it is not native.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/display.sh"
# A display of its own; under Wine (a RUNNER and a DISPLAY), the one Wine
# already uses. The help and the version must not need one.
if [ $# -le 2 ] || [ -z "${DISPLAY:-}" ]; then
  own_display 800x600x24 "$@"
fi
version=$1
shift
program=("${@:2}" "$1")
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the program with the arguments after the expected status and the
# text its standard output or error must hold.
expect() {
  local status=$1 stream=$2 text=$3
  shift 3
  local actual=0
  "${program[@]}" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null || actual=$?
  if [ "$actual" -ne "$status" ]; then
    fail "cfgview $*: exit status $actual, expected $status; it said:"
    cat "$scratch/out" "$scratch/err"
  elif ! grep -qF -- "$text" "$scratch/$stream"; then
    fail "cfgview $*: standard $stream lacks '$text':"
    cat "$scratch/$stream"
  else
    echo "ok: cfgview $*"
  fi
}

# Asked to end (SIGTERM), the program ends as a close would, within a
# bound only a hang reaches, whatever is on the screen.
ends_when_asked() {
  kill "$running" 2>/dev/null || true
  for _ in $(seq 300); do
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$running" 2>/dev/null; then
    fail "SIGTERM did not end the program $1"
    kill -9 "$running" 2>/dev/null || true
  else
    echo "ok: SIGTERM ends the program $1"
  fi
  wait "$running" 2>/dev/null || true
}

display=$DISPLAY

# The program must take its own platform: the X server here, Wine's under
# Wine, where the display is Wine's business.
unset QT_QPA_PLATFORM
[ $# -gt 1 ] && export DISPLAY=$display || unset DISPLAY WAYLAND_DISPLAY
expect 0 out "cfgview $version" --version
expect 0 out "cfgview $version" -v
expect 0 out "[FILE]" --help
expect 0 out "[FILE]" -h
expect 0 out "cfgview --diff OLD NEW" --help
# The help names the program, not the path it was started by.
"${program[@]}" --help >"$scratch/out" 2>&1 </dev/null || true
if [ "$(head -n 1 "$scratch/out" | tr -d '\r')" != "Usage: cfgview [OPTION]... [FILE]..." ]; then
  fail "the help's first line is: $(head -n 1 "$scratch/out")"
else
  echo "ok: the help's first line"
fi
# A mistake is answered in at most three lines, the last one saying where
# the help is, with no display as with one; here, none.
briefly_refused() {
  local status=0
  "${program[@]}" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
  if [ "$status" -ne 2 ] || [ -s "$scratch/out" ] || [ "$(wc -l <"$scratch/err")" -gt 3 ] ||
    ! tail -n 1 "$scratch/err" | grep -qF -- "Try 'cfgview --help'" || grep -qF 'FILE....' "$scratch/err"; then
    fail "cfgview $*: status $status, said:"
    cat "$scratch/out" "$scratch/err"
  else
    echo "ok: cfgview $* is refused briefly"
  fi
}
briefly_refused --bogus
briefly_refused --table one.cfg
briefly_refused --all one.cfg
briefly_refused -platform offscreen --bogus
# Without a display, the window is refused in one line, not aborted.
if [ $# -eq 1 ]; then
  printf '12 3F\r\n' >"$scratch/shown.cfg"
  for display_given in unset :65000; do
    status=0
    if [ "$display_given" = unset ]; then
      "${program[@]}" "$scratch/shown.cfg" >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    else
      DISPLAY=$display_given "${program[@]}" "$scratch/shown.cfg" >"$scratch/out" 2>"$scratch/err" </dev/null ||
        status=$?
    fi
    if [ "$status" -ne 2 ] || [ "$(wc -l <"$scratch/err")" -ne 1 ] ||
      ! grep -qF "cfgview: no display could be opened" "$scratch/err"; then
      fail "cfgview FILE with DISPLAY $display_given: status $status, said:"
      cat "$scratch/err"
    else
      echo "ok: cfgview FILE with DISPLAY $display_given says it has no display"
    fi
  done
fi

# --diff, with no display either: the differences by address as exact
# bytes, the exit status, and trouble said on standard error with nothing
# on standard output. Names relative to the scratch folder, which Wine
# takes as they are.
batch=(--diff)
diff_expect() {
  local status=$1 expected=$2
  shift 2
  local actual=0
  (cd "$scratch" && "${program[@]}" "${batch[@]}" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null) || actual=$?
  if [ "$actual" -ne "$status" ]; then
    fail "cfgview ${batch[*]} $*: exit status $actual, expected $status"
    cat "$scratch/err"
  elif [ "$status" -eq 2 ] && { [ -s "$scratch/out" ] || ! grep -qF -- "$expected" "$scratch/err"; }; then
    fail "cfgview ${batch[*]} $*: trouble not said as '$expected' on standard error alone:"
    cat "$scratch/out" "$scratch/err"
  elif [ "$status" -ne 2 ] && ! cmp -s "$expected" "$scratch/out"; then
    fail "cfgview ${batch[*]} $*: standard output differs from $(basename "$expected"):"
    od -c "$scratch/out" | head -n 20
  else
    echo "ok: cfgview ${batch[*]} $*"
  fi
}
# Moved, changed, removed and added entries, an address thrice, the end
# marker on one side only, CR against CR LF, and bytes to escape: a TAB, a
# backslash, a control byte, and bytes past ASCII (é, €).
printf '12 3F\r\n13 40\r\n14 \351\t\\\r\n12 A\r\n12 B\r\nFin du fichier  pour Quartz = 10 MHZ\r\n' \
  >"$scratch/old.cfg"
printf '13 41\r12 3F\r15 x\001\2004\r12 A\r' >"$scratch/new.cfg"
printf '' >"$scratch/empty.cfg"
printf -- '-\t12\tB\n~\t13\t40\t41\n-\t14\t\303\251\\t\\\\\n+\t15\tx\\x01\342\202\2544\n' >"$scratch/old-new.txt"
printf -- '-\t12\t3F\n-\t12\tA\n-\t12\tB\n-\t13\t40\n-\t14\t\303\251\\t\\\\\n' >"$scratch/old-empty.txt"
diff_expect 1 "$scratch/old-new.txt" old.cfg new.cfg
diff_expect 0 "$scratch/empty.cfg" old.cfg old.cfg
diff_expect 1 "$scratch/old-empty.txt" old.cfg empty.cfg
diff_expect 2 "missing.cfg: no such file" old.cfg missing.cfg
diff_expect 2 "missing.cfg: no such file" missing.cfg old.cfg
mkdir -p "$scratch/folder.cfg"
diff_expect 2 "folder.cfg: a folder, not a file" folder.cfg old.cfg
diff_expect 2 "--diff compares two files" old.cfg
diff_expect 2 "--diff compares two files" old.cfg new.cfg empty.cfg
# --table: a header of the names as given, the rows by address, \N where a
# file has no such entry (empty data is data), a name with a space.
printf '12 3F\r\n13 \r\n12 A\r\n' >"$scratch/third.cfg"
cp "$scratch/old.cfg" "$scratch/copie 2.cfg"
printf 'adresse\told.cfg\tnew.cfg\tthird.cfg\n12\tB\t\\N\t\\N\n13\t40\t41\t\n14\t\303\251\\t\\\\\t\\N\t\\N\n15\t\\N\tx\\x01\342\202\2544\t\\N\n' \
  >"$scratch/table.txt"
printf 'adresse\tthird.cfg\n12\t3F\n12\tA\n13\t\n' >"$scratch/third-all.txt"
printf 'adresse\told.cfg\tcopie 2.cfg\n' >"$scratch/same.txt"
batch=(--table)
diff_expect 1 "$scratch/table.txt" old.cfg new.cfg third.cfg
diff_expect 0 "$scratch/same.txt" old.cfg "copie 2.cfg"
diff_expect 2 "missing.cfg: no such file" old.cfg new.cfg missing.cfg
diff_expect 2 "--table compares two files or more" old.cfg
batch=(--table --all)
diff_expect 0 "$scratch/third-all.txt" third.cfg
batch=(--all)
diff_expect 2 "--all goes with --table" old.cfg
# Names whose bytes are not UTF-8, two of them that decode alike: each
# name stands for its own file, and the header shows its bytes escaped.
if [ $# -eq 1 ]; then
  printf '12 3F\r\n13 40\r\n' >"$scratch/"$'\xff.cfg'
  printf '12 3F\r\n13 41\r\n14 00\r\n' >"$scratch/"$'\xfe.cfg'
  printf -- '~\t13\t40\t41\n+\t14\t00\n' >"$scratch/ff-fe.txt"
  printf 'adresse\t\\xFF.cfg\t\\xFE.cfg\n13\t40\t41\n14\t\\N\t00\n' >"$scratch/ff-fe-table.txt"
  batch=(--diff)
  diff_expect 1 "$scratch/ff-fe.txt" $'\xff.cfg' $'\xfe.cfg'
  batch=(--table)
  diff_expect 1 "$scratch/ff-fe-table.txt" $'\xff.cfg' $'\xfe.cfg'
fi
# More files than the first limit on open files: the program raises it to
# the most the system allows; only below that are there too many.
if [ $# -eq 1 ]; then
  mkdir -p "$scratch/many"
  for k in $(seq 1 80); do printf '12 %02X\r\n' "$k" >"$scratch/many/v$k.cfg"; done
  status=0
  (cd "$scratch/many" && ulimit -S -n 32 && "${program[@]}" --table v*.cfg >"$scratch/out" 2>"$scratch/err") ||
    status=$?
  if [ "$status" -ne 1 ] || [ "$(head -n 1 "$scratch/out" | tr '\t' '\n' | wc -l)" -ne 81 ]; then
    fail "--table of 80 files under a first limit of 32 open files: status $status, said: $(cat "$scratch/err")"
  else
    echo "ok: --table of 80 files under a first limit of 32 open files"
  fi
  # Not under the sanitizers, whose own checks need files to open (their
  # type check reads the process's maps) once the program has none left.
  if [ -z "${CFGVIEW_SANITIZED:-}" ]; then
    status=0
    (cd "$scratch/many" && ulimit -n 32 && "${program[@]}" --table v*.cfg >"$scratch/out" 2>"$scratch/err") ||
      status=$?
    if [ "$status" -ne 2 ] || ! grep -qE '^cfgview: v[0-9]+\.cfg: too many open files$' "$scratch/err"; then
      fail "--table of 80 files under a hard limit of 32 open files: status $status, said: $(cat "$scratch/err")"
    else
      echo "ok: --table of 80 files under a hard limit of 32 open files says there are too many"
    fi
  fi
fi
# An answer that cannot be written, to a full disk or a closed output, is
# trouble, said with the system's reason.
if [ $# -eq 1 ]; then
  for option in --help --version; do
    for to in full closed; do
      status=0
      if [ "$to" = full ]; then
        "${program[@]}" "$option" >/dev/full 2>"$scratch/err" </dev/null || status=$?
      else
        "${program[@]}" "$option" >&- 2>"$scratch/err" </dev/null || status=$?
      fi
      if [ "$status" -ne 2 ] || ! grep -qE "cannot write .*: (No space left on device|Bad file descriptor)" "$scratch/err"; then
        fail "cfgview $option to a $to output: status $status, said: $(cat "$scratch/err")"
      else
        echo "ok: cfgview $option to a $to output is trouble"
      fi
    done
  done
fi
export DISPLAY=$display
expect 2 err "Unknown option 'no-such-option'" --no-such-option
expect 2 err "Unknown option 'dash.cfg'" -dash.cfg
expect 2 err "Only one file can be given" one.cfg two.cfg

# The window's icon is the program's own 32 x 32 picture, not the window
# manager's default: the resource that holds it must be in the program.
"${program[@]}" >/dev/null 2>"$scratch/window-err" &
running=$!
# A search that meets a window going away fails with an X error; the next
# one does not.
window=
for _ in $(seq 300); do
  window=$(xdotool search --name '^Form1$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  fail "the window did not come up on $DISPLAY; the program said:"
  cat "$scratch/window-err"
else
  icon=$(xprop -id "$window" _NET_WM_ICON 2>&1 | head -n 2)
  if echo "$icon" | grep -q "Icon (32 x 32)"; then
    echo "ok: the window shows the 32 x 32 icon"
  else
    fail "the window has no icon of its own: $icon"
  fi
fi
ends_when_asked "with its window shown"

# A file named on the command line whose load fails, here with a line larger
# than the memory the program may have, ends in an error box, and the program
# goes on; the load runs before the event loop does, so nothing of Qt's
# would catch it there. Linux's limit: Wine needs its address space itself,
# and so does AddressSanitizer (CFGVIEW_SANITIZED set), whose shadow memory
# alone takes terabytes of addresses.
if [ $# -eq 1 ] && [ -z "${CFGVIEW_SANITIZED:-}" ]; then
  printf '12 3F\r\n' >"$scratch/huge.cfg"
  # Sparse: no disk is used for the run of NUL bytes with no CR.
  truncate -s 8G "$scratch/huge.cfg"
  # Without a window too: --diff and --table say that memory ran out.
  for batch in --diff --table; do
    others=("$scratch/old.cfg")
    [ "$batch" = --diff ] || others+=("$scratch/new.cfg")
    status=0
    (
      ulimit -v $((3 * 1024 * 1024))
      exec "${program[@]}" "$batch" "$scratch/huge.cfg" "${others[@]}"
    ) >/dev/null 2>"$scratch/err" </dev/null || status=$?
    if [ "$status" -ne 2 ] || ! grep -qF "cfgview: out of memory" "$scratch/err"; then
      fail "cfgview $batch of a line larger than the memory: status $status, said: $(tail -n 3 "$scratch/err")"
    else
      echo "ok: cfgview $batch of a line larger than the memory says so"
    fi
  done
  (
    ulimit -v $((3 * 1024 * 1024))
    exec "${program[@]}" "$scratch/huge.cfg"
  ) >"$scratch/out-of-memory.log" 2>&1 &
  running=$!
  box=
  for _ in $(seq 600); do
    box=$(xdotool search --onlyvisible --name '^cfgview$' 2>/dev/null | head -n 1) || true
    [ -n "$box" ] || ! kill -0 "$running" 2>/dev/null && break
    sleep 0.2
  done
  sleep 1
  if ! kill -0 "$running" 2>/dev/null; then
    status=0
    wait "$running" 2>/dev/null || status=$?
    fail "the program ended (status $status) when a load ran out of memory; it said: $(tail -n 20 "$scratch/out-of-memory.log")"
  elif [ -z "$box" ]; then
    fail "a load that runs out of memory shows no error box"
  else
    echo "ok: a load from the command line that runs out of memory shows an error box"
  fi
  ends_when_asked "with an error box up"
fi

# Closing the window while a long load runs stops the reading and ends the
# program: the close reaches the window while the load's progress dialog is
# up. The close is the window manager's, sent to Form1's own window as its
# title bar's button sends it (wmctrl asks openbox), so that it reaches
# Form1 whichever window is active; a key would go to the active one.
if [ $# -eq 1 ]; then
  head -c 300000000 <(yes $'0000 00\r') >"$scratch/long.cfg"
  size=$(stat -c %s "$scratch/long.cfg")
  start_window_manager
  "${program[@]}" "$scratch/long.cfg" >/dev/null 2>&1 &
  running=$!
  # The progress dialog is the program's second window on the screen; the
  # window manager takes the close only for a window it manages.
  window= shown=0 managed=
  for _ in $(seq 300); do
    window=$(xdotool search --name '^Form1$' 2>/dev/null | head -n 1) || true
    shown=$(xdotool search --onlyvisible --pid "$running" 2>/dev/null | wc -l) || true
    managed=
    [ -n "$window" ] && managed=$(wmctrl -l | awk -v id="$(printf '0x%08x' "$window")" '$1 == id')
    [ -n "$managed" ] && [ "$shown" -ge 2 ] && break
    sleep 0.1
  done
  if [ "$shown" -lt 2 ]; then
    fail "the long load showed no progress"
  elif [ -z "$managed" ]; then
    fail "the window manager never took Form1's window (windows: $(wmctrl -l | tr '\n' ';'))"
  else
    active=$(xdotool getactivewindow getwindowname 2>/dev/null) || active="none"
    wmctrl -i -c "$window"
    # What the program has read, looked at until it ends: a stop that
    # works ends it before the whole file is read; one that does not ends
    # it only once the load is done, or never. The time it may take is
    # only a bound for a program that hangs, and generous: a loaded
    # machine or LeakSanitizer's reading of the heap at exit takes long.
    read=0
    for _ in $(seq 1000); do
      now=$(sed -n 's/^rchar: //p' "/proc/$running/io" 2>/dev/null) || true
      [ -n "$now" ] && read=$now
      kill -0 "$running" 2>/dev/null || break
      sleep 0.02
    done
    if kill -0 "$running" 2>/dev/null; then
      fail "the program still ran 20 s after its window was closed during a load (the active window was: $active)"
    elif [ "$read" -ge "$size" ]; then
      fail "the program read the whole file ($read bytes) after its window was closed during the load (the active window was: $active)"
    else
      echo "ok: closing the window during a load stops the reading ($((read / 1000000)) of $((size / 1000000)) MB read) and ends the program"
    fi
  fi
  kill "$running" "$manager" 2>/dev/null || true
  wait "$running" "$manager" 2>/dev/null || true
fi

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
