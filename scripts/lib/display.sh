# Sourced by the scripts that show the program on a virtual display.
#
# own_display SCREEN "$@": called at the top of a script with the script's
# own arguments, before it changes folder. Runs the script again through
# scripts/with-display, on an X server of its own (SCREEN such as
# 1024x768x24) that lasts as long as the script, unless this is that run
# already.
own_display() {
  local screen=$1
  shift
  [ "${CFGVIEW_DISPLAY_FOR:-}" = "$0" ] && return
  exec env CFGVIEW_DISPLAY_FOR="$0" bash "$(dirname "${BASH_SOURCE[0]}")/../with-display" "$screen" bash "$0" "$@"
}

# start_window_manager: starts openbox on the X server that DISPLAY names
# and waits until it takes windows; its process is in `manager`. openbox
# names itself on the root window (_NET_SUPPORTING_WM_CHECK) before it has
# loaded its theme and fonts, which on a loaded machine takes seconds: a
# window mapped meanwhile is taken as one that was there before it, never
# given the focus, and keys typed to it go nowhere. Its startup command runs
# once it is ready. The bound is only for an openbox that never starts.
start_window_manager() {
  local ready
  ready=$(mktemp -u)
  openbox --startup "touch $ready" >/dev/null 2>&1 &
  manager=$!
  for _ in $(seq 1200); do
    if [ -e "$ready" ]; then
      rm -f "$ready"
      return 0
    fi
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.1
  done
  echo "openbox did not start" >&2
  return 1
}

# box_shows_text SHOT X Y: true when the 100 x 80 pixels at (X, Y) of the
# screenshot hold something dark, such as text, and not a blank box.
box_shows_text() {
  local darkest
  darkest=$(convert "$1" -crop "100x80+$2+$3" -colorspace Gray -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN { exit !(d < 0.5) }'
}

# form1_geometry: waits (up to two minutes) for a window named Form1 and
# sets WINDOW, X, Y, WIDTH and HEIGHT from it. A window of that name that
# goes before it is measured (one of a program that has just been killed,
# still on the display) is passed over for the next one found.
form1_geometry() {
  local found geometry
  timeout 120 xdotool search --sync --name '^Form1$' >/dev/null || {
    echo "no window named Form1 came" >&2
    return 1
  }
  for _ in $(seq 40); do
    for found in $(xdotool search --name '^Form1$' 2>/dev/null); do
      if geometry=$(xdotool getwindowgeometry --shell "$found" 2>/dev/null); then
        eval "$geometry"
        return 0
      fi
    done
    sleep 0.5
  done
  echo "no window named Form1 stayed to be measured" >&2
  return 1
}
