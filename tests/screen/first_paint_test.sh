#!/usr/bin/env bash
# The window from its first moment, on a real X server with a window manager: the simulator's
# run in real time starts inside the first timer tick and takes no window messages until the
# erase, so what the screen shows until then comes only from the run's explicit repaints. The
# window's rectangle is cut from the framebuffer every 0.1 s from its appearance to the end of
# the erase; no sample may be more than 5 % black. While both lamps are lit during the boot-mode
# entry (about a quarter of a second), the screen must show them lit.
#   usage: first_paint_test.sh <brennwerk-sim> <scenario.json> [<picture folder>]
set -euo pipefail
here=$(dirname "$0")
source "$here/screen_lib.sh"
sim=$(realpath "$1")
scenario=$(realpath "$2")
pictures=${3:-}

screen_skip_without_xvfb
screen_start

"$sim" --gui --realtime "$scenario" >"$SCREEN_DIR/events.log" 2>"$SCREEN_DIR/sim.log" &
SCREEN_PIDS+=($!)

interval_us=100000  # between two samples
max_black=0.05      # the largest share of black pixels a painted window may show
samples="$SCREEN_DIR/samples"
mkdir -p "$samples"
# A pause without a process: a read that never gets its line.
exec {pause_fd}<> <(:)
pause() { read -r -t "$1" -u "$pause_fd" _ || true; }

for _ in $(seq 600); do
  main=$(xdotool search --onlyvisible --name '^Brennwerk' 2>/dev/null | head -n1) && [ -n "$main" ] && break
  sleep 0.05
done
[ -n "${main:-}" ] || { echo "FAIL: no window within 30 s"; exit 1; }
start=$EPOCHREALTIME

# Whether the event log holds a line with this text (read without a process).
logged() {
  local -a lines
  mapfile -t lines <"$SCREEN_DIR/events.log"
  [[ "${lines[*]}" == *"$1"* ]]
}

# The screen now, and the window's rectangle (read just before); cut after the run.
geometry=
take_sample() {
  [ "$1" = lamps ] && [ -n "$geometry" ] || screen_geometry_into "$main" geometry
  screen_copy "$samples/$1.xwd"
  echo "$1 $(screen_seconds_since "$start") $geometry" >>"$samples/index"
}

# Until the erase is over ("Flash gelöscht"), a sample every 0.1 s; in between the log is
# watched for the mode lamp being lit while the reset line is still raised.
lamps=
count=0
next_us=${start/./}
erased=
while [ -z "$erased" ]; do
  now_us=${EPOCHREALTIME/./}
  if ((now_us - ${start/./} > 60000000)); then echo "FAIL: the erase does not end within 60 s"; exit 1; fi
  if [ -z "$lamps" ] && logged '"name":"ModePanel","color":"clLime"' &&
    ! logged '"name":"DTR","value":false'; then
    pause 0.03  # the repaint that follows the colour in the log
    take_sample lamps
    lamps=yes
  fi
  if ((now_us >= next_us)); then
    logged '"Flash gelöscht"' && erased=yes  # this sample is the last
    count=$((count + 1))
    take_sample "$count"
    next_us=$((next_us + interval_us))
    ((next_us < now_us)) && next_us=$now_us
  fi
  pause 0.01
done
# The frame that the window manager puts around the window: left, right, top, bottom.
read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS |
  sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p') || true

# The samples, in order: the share of black pixels inside the window's client area.
worst=0
black_since=
longest=0
longest_text="none"
failed=0
previous=
widest=0
while read -r name at inner; do
  [ "$name" = lamps ] && continue
  screen_cut "$samples/$name.xwd" "$inner" "$samples/$name.png"
  black=$(screen_fraction_below "$samples/$name.png" 3)
  echo "sample $name at $at s: black $black ($inner)"
  [ -n "$previous" ] && widest=$(awk -v a="$previous" -v b="$at" -v w="$widest" 'BEGIN { print (b - a > w) ? b - a : w }')
  previous=$at
  worst=$(awk -v a="$worst" -v b="$black" 'BEGIN { print (b > a) ? b : a }')
  if awk -v b="$black" -v m="$max_black" 'BEGIN { exit !(b > m) }'; then
    failed=$((failed + 1))
    [ -n "$black_since" ] || black_since=$at
    last_black=$at
  elif [ -n "$black_since" ]; then
    length=$(awk -v a="$black_since" -v b="$at" 'BEGIN { printf "%.3f", b - a }')
    if awk -v l="$length" -v m="$longest" 'BEGIN { exit !(l > m) }'; then
      longest=$length
      longest_text="$length s (black in the samples from $black_since s to $last_black s, painted at $at s)"
    fi
    black_since=
  fi
  rm -f "$samples/$name.xwd"
done <"$samples/index"
if [ -n "$black_since" ]; then
  longest_text="black in the samples from $black_since s to the last one at $last_black s"
fi
echo "samples: $count in $previous s, at most $widest s apart; most black: $worst; mostly black: $failed"
echo "longest unpainted stretch: $longest_text"
awk -v w="$widest" 'BEGIN { exit !(w > 0.2) }' &&
  echo "note: the machine is too busy for a sample every 0.2 s"

# The boot-mode entry: both lamps lit and the status text empty, as the run's repaints left them.
read -r _ _ inner < <(grep '^lamps ' "$samples/index") ||
  { echo "FAIL: the run logged no lit mode lamp during the boot-mode entry"; exit 1; }
IFS='x+' read -r _ _ x y <<<"$inner"
lamps_ok=1
for lamp in "ResetPanel 200" "ModePanel 280"; do
  read -r lamp_name left <<<"$lamp"
  screen_cut "$samples/lamps.xwd" "69x21+$((x + left + 2))+$((y + 58))" "$SCREEN_DIR/$lamp_name.png"
  lime=$(convert "$SCREEN_DIR/$lamp_name.png" -fx 'g > 0.8 && r < 0.3 && b < 0.3' -format '%[fx:mean]' info:)
  echo "$lamp_name during the boot-mode entry: lit $lime"
  awk -v l="$lime" 'BEGIN { exit !(l >= 0.5) }' || lamps_ok=0
done
if [ -n "$pictures" ] && [ "$lamps_ok" -eq 1 ] && [ "$failed" -eq 0 ]; then
  IFS='x+' read -r w h _ _ <<<"$inner"
  screen_cut "$samples/lamps.xwd" \
    "$((w + ${left:-0} + ${right:-0}))x$((h + ${top:-0} + ${bottom:-0}))+$((x - ${left:-0}))+$((y - ${top:-0}))" \
    "$pictures/boot-mode.png"
fi

[ "$failed" -eq 0 ] || { echo "FAIL: $failed samples show the window more than ${max_black} black"; exit 1; }
[ "$lamps_ok" -eq 1 ] || { echo "FAIL: the lit lamps of the boot-mode entry are not on the screen"; exit 1; }
echo "PASS"
