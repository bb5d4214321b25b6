#!/usr/bin/env bash
# The window from its first moment, on a real X server with a window manager: the simulator's
# run in real time starts inside the first timer tick and takes no window messages until the
# erase, so what the screen shows until then comes only from the run's explicit repaints.
# - The window's rectangle is cut from the framebuffer every 0.1 s from its appearance to the
#   end of the erase; no sample may be more than 5 % black.
# - During the link set-up the lamps must show what the boot-mode entry's repaints left:
#   "P-Mode" lit, "Reset" off, no status text yet.
# - The quarter of a second in which both lamps are lit is caught when the machine is quick
#   enough; then both must be lit on the screen (and that moment is the README's picture).
#   usage: first_paint_test.sh <brennwerk-sim> <scenario.json> [<picture folder>]
set -euo pipefail
here=$(dirname "$0")
source "$here/screen_lib.sh"
sim=$(realpath "$1")
scenario=$(realpath "$2")
pictures=${3:-}

screen_skip_without_xvfb
screen_start

screen_spawn "$sim" --gui --realtime "$scenario" >"$SCREEN_DIR/events.log" 2>"$SCREEN_DIR/sim.log"

interval_us=100000  # between two samples
max_black=0.05      # the largest share of black pixels a painted window may show
samples="$SCREEN_DIR/samples"
mkdir -p "$samples"
# A pause without a process: a read that never gets its line.
exec {pause_fd}<> <(:)
pause() { read -r -t "$1" -u "$pause_fd" _ || true; }

# Where the run is, from its event log (read without a process): the mode lamp lit, the reset
# line lowered, the reset lamp then put out, "Connect" shown, the erase over.
read_log() {
  local line
  local -a lines
  mapfile -t lines <"$SCREEN_DIR/events.log"
  mode_lit= reset_lowered= reset_out= connected= erased=
  for line in "${lines[@]}"; do
    case $line in
      *'"name":"ModePanel","color":"clLime"'*) mode_lit=1 ;;
      *'"name":"DTR","value":false'*) reset_lowered=1 ;;
      *'"name":"ResetPanel","color":"clGreen"'*) [ -n "$reset_lowered" ] && reset_out=1 ;;
      *'"text":"Connect"'*) connected=1 ;;
      *'"text":"Flash gelöscht"'*) erased=1 ;;
    esac
  done
}

# The quarter second with both lamps lit comes a few tenths after the window appears: it is
# watched for from the start, by a loop of its own that starts no process until it copies the
# screen (its rectangle is read later: nothing moves the window between the boot-mode entry
# and the erase).
watch_lamps() {
  while :; do
    read_log
    [ -n "$reset_lowered" ] && return 0  # missed
    if [ -n "$mode_lit" ]; then
      pause 0.03
      screen_copy "$samples/lamps.xwd"
      read_log
      [ -n "$reset_lowered" ] || : >"$samples/lamps.in-time"
      return 0
    fi
    pause 0.005
  done
}
screen_spawn watch_lamps

for _ in $(seq 600); do
  main=$(xdotool search --onlyvisible --name '^Brennwerk' 2>/dev/null) && main=${main%%$'\n'*} && [ -n "$main" ] && break
  sleep 0.05
done
[ -n "${main:-}" ] || { echo "FAIL: no window within 30 s"; exit 1; }
start=$EPOCHREALTIME

# The screen now, and the window's rectangle; cut after the run.
geometry=
take_sample() {
  screen_geometry_into "$main" geometry
  screen_copy "$samples/$1.xwd"
  echo "$1 $(screen_seconds_since "$start") $geometry" >>"$samples/index"
}

# Until the erase is over, a sample every 0.1 s, and the link set-up's lamps as the log
# announces them (a short pause first: the repaint follows the colour in the log).
count=0
next_us=${start/./}
link=
while :; do
  now_us=${EPOCHREALTIME/./}
  if ((now_us - ${start/./} > 60000000)); then echo "FAIL: the erase does not end within 60 s"; exit 1; fi
  read_log
  if [ -z "$link" ] && [ -n "$reset_out" ] && [ -z "$connected" ]; then
    pause 0.03
    take_sample link
    link=1
  fi
  if ((now_us >= next_us)); then
    count=$((count + 1))
    take_sample "$count"
    [ -n "$erased" ] && break  # the erase was over before this sample: it is the last
    next_us=$((next_us + interval_us))
    ((next_us < now_us)) && next_us=$now_us
  fi
  pause 0.01
done
# The frame that the window manager puts around the window: left, right, top, bottom.
read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS |
  sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p') || true

# The samples, in order: the share of black pixels inside the window's client area (one
# process per sample), then the figures over all of them.
while read -r name at inner; do
  [[ $name == [0-9]* ]] || continue
  black=$(convert "xwd:$samples/$name.xwd" -crop "$inner" +repage -colorspace gray -threshold 3% \
    -negate -format '%[fx:mean]' info:)
  echo "sample $name at $at s: black $black ($inner)"
  echo "$at $black" >>"$samples/black"
  rm -f "$samples/$name.xwd"
done <"$samples/index"
failed=$(awk -v m="$max_black" -v out="$samples/summary" '
  { if (NR > 1 && $1 - at > widest) widest = $1 - at; at = $1; if ($2 > worst) worst = $2 }
  $2 > m { failed++; if (since == "") since = $1; last = $1; next }
  since != "" {
    if ($1 - since > longest) {
      longest = $1 - since
      text = sprintf("%.3f s (black in the samples from %s s to %s s, painted at %s s)", longest, since, last, $1)
    }
    since = ""
  }
  END {
    if (since != "") text = sprintf("black in the samples from %s s to the last one at %s s", since, last)
    printf "samples: %d in %s s, at most %.3f s apart; most black: %s; mostly black: %d\n", NR, at, widest, worst, failed > out
    printf "longest unpainted stretch: %s\n", text == "" ? "none" : text > out
    if (widest > 0.2) print "note: the machine was too busy for a sample every 0.2 s" > out
    print failed + 0
  }' "$samples/black")
cat "$samples/summary"
# Share of the lamp's inner area in a colour: lit (clLime) or off (clGreen).
lamp_share() {
  local sample=$1 left=$2 colour=$3 inner x y
  inner=$(grep "^${sample/lamps/link} " "$samples/index" | cut -d' ' -f3)
  IFS='x+' read -r _ _ x y <<<"$inner"
  screen_cut "$samples/$sample.xwd" "69x21+$((x + left + 2))+$((y + 58))" "$SCREEN_DIR/lamp.png"
  case $colour in
    lit) convert "$SCREEN_DIR/lamp.png" -fx 'g > 0.8 && r < 0.3 && b < 0.3' -format '%[fx:mean]' info: ;;
    off) convert "$SCREEN_DIR/lamp.png" -fx 'g > 0.4 && g < 0.6 && r < 0.1 && b < 0.1' -format '%[fx:mean]' info: ;;
  esac
}
# Checks the two lamps of a sample: "Reset" at 200, "P-Mode" at 280 pixels from the left.
lamps_ok() {
  local sample=$1 reset=$2 mode=$3 share ok=0
  share=$(lamp_share "$sample" 200 "$reset")
  echo "$sample: the \"Reset\" lamp $reset $share"
  awk -v s="$share" 'BEGIN { exit !(s >= 0.5) }' || ok=1
  share=$(lamp_share "$sample" 280 "$mode")
  echo "$sample: the \"P-Mode\" lamp $mode $share"
  awk -v s="$share" 'BEGIN { exit !(s >= 0.5) }' || ok=1
  return $ok
}

[ -n "$link" ] || { echo "FAIL: the log showed no link set-up after the reset lamp went out"; exit 1; }
lamps_checked=fail
lamps_ok link off lit && lamps_checked=pass
if [ -f "$samples/lamps.in-time" ]; then
  lamps_ok lamps lit lit || lamps_checked=fail
  if [ -n "$pictures" ] && [ "$lamps_checked" = pass ] && [ "$failed" -eq 0 ]; then
    IFS='x+' read -r w h x y <<<"$(grep '^link ' "$samples/index" | cut -d' ' -f3)"
    screen_cut "$samples/lamps.xwd" \
      "$((w + ${left:-0} + ${right:-0}))x$((h + ${top:-0} + ${bottom:-0}))+$((x - ${left:-0}))+$((y - ${top:-0}))" \
      "$pictures/boot-mode.png"
  fi
else
  echo "note: the quarter second with both lamps lit was over before the busy machine caught it"
  [ -n "$pictures" ] && { echo "FAIL: no picture of both lamps lit: run again on a quieter machine"; exit 1; }
fi

[ "$failed" -eq 0 ] || { echo "FAIL: $failed samples show the window more than ${max_black} black"; exit 1; }
[ "$lamps_checked" = pass ] || { echo "FAIL: the lamps on the screen are not what the run's repaints left"; exit 1; }
echo "PASS"
