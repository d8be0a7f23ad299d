# Sourced by the scripts that show the program on a virtual display.
#
# start_display [SCREEN]: starts Xvfb on a free display (SCREEN such as
# 800x600x24), exports DISPLAY, and sets display_server to its process id
# for the caller to stop.
start_display() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-800x600x24}" -nolisten tcp 3>"$number" 2>/dev/null &
  display_server=$!
  for _ in $(seq 100); do
    [ -s "$number" ] && break
    sleep 0.1
  done
  export DISPLAY=:$(cat "$number")
  rm -f "$number"
}

# box_shows_text SHOT X Y: true when the 100 x 80 pixels at (X, Y) of the
# screenshot hold something dark, such as text, and not a blank box.
box_shows_text() {
  local darkest
  darkest=$(convert "$1" -crop "100x80+$2+$3" -colorspace Gray -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN { exit !(d < 0.5) }'
}
