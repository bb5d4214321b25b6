#!/usr/bin/env bash
# A whole programming run of the simulator in real time, on a real X server with a window
# manager: while the run pumps its messages the window must show the progress and repaint
# what another window uncovers; at the end the success box must be painted on the screen, and
# Enter must close it and let the program end with exit code 0.
#   usage: success_box_test.sh <brennwerk-sim> <scenario.json> [<picture folder>]
set -euo pipefail
here=$(dirname "$0")
source "$here/screen_lib.sh"
sim=$(realpath "$1")
scenario=$(realpath "$2")
pictures=${3:-}

screen_skip_without_xvfb
screen_start

screen_spawn "$sim" --gui --realtime "$scenario" >"$SCREEN_DIR/events.log" 2>"$SCREEN_DIR/sim.log"
sim_pid=$SPAWNED

main=$(screen_wait_window '^Brennwerk' 30) || { echo "FAIL: no window within 30 s"; exit 1; }

# Waits until the run has logged a progress position of at least $1 (its event log).
wait_progress() {
  local i
  for i in $(seq 600); do
    grep -Eq "\"progress\",\"pos\":([0-9]{3}|[$1-9][0-9])\}" "$SCREEN_DIR/events.log" && return 0
    sleep 0.1
  done
  echo "FAIL: the run does not get to ${1}0 % of the erase"; exit 1
}

# The erase: its ticks move the progress bar; the screen must show them as they come.
wait_progress 2
inner=$(screen_geometry "$main")
screen_grab "$inner" "$SCREEN_DIR/early.png"
wait_progress 5
sleep 0.5
screen_grab "$inner" "$SCREEN_DIR/later.png"
[ -n "$pictures" ] && screen_grab "$(screen_frame_geometry "$main")" "$pictures/programming.png"
changed=$(screen_pixels_changed "$SCREEN_DIR/early.png" "$SCREEN_DIR/later.png")
echo "pixels changed on the screen from 20 % to 50 % of the erase: $changed"
[ "$changed" -ge 20 ] || { echo "FAIL: the progress does not reach the screen"; exit 1; }
screen_assert_painted "$SCREEN_DIR/later.png" "the window during the erase" 0.001

# The page loop: another window covers ours and goes again; what it uncovered must be painted
# at once.
sleep 4
IFS='x+' read -r w h x y <<<"$inner"
xlogo -bg red -fg red -geometry "${w}x${h}+$((x - 1))+$((y - 20))" 2>/dev/null &
cover=$!
SCREEN_PIDS+=("$cover")
cover_id=$(screen_wait_window '^xlogo$' 10) || { echo "FAIL: no covering window"; exit 1; }
# Openbox maps a window that does not take the focus below the focused one: raise it.
for _ in $(seq 50); do
  xdotool windowraise "$cover_id"
  sleep 0.2
  screen_grab "$inner" "$SCREEN_DIR/covered.png"
  red=$(screen_fraction_red "$SCREEN_DIR/covered.png")
  awk -v r="$red" 'BEGIN { exit !(r > 0.5) }' && break
done
echo "the window while covered: red $red"
awk -v r="$red" 'BEGIN { exit !(r > 0.5) }' || { echo "FAIL: the window was not covered"; exit 1; }
kill "$cover"
wait "$cover" 2>/dev/null || true
sleep 1
screen_grab "$inner" "$SCREEN_DIR/uncovered.png"
red=$(screen_fraction_red "$SCREEN_DIR/uncovered.png")
echo "the window after it was uncovered: red $red"
awk -v r="$red" 'BEGIN { exit !(r < 0.01) }' || { echo "FAIL: the uncovered window is not repainted"; exit 1; }
screen_assert_painted "$SCREEN_DIR/uncovered.png" "the uncovered window" 0.001

# The run takes about two minutes of real time.
box=$(screen_wait_window '^Information$' 240) || { echo "FAIL: no success box"; exit 1; }
sleep 1
grep -q 'Programmierung erfolgreich beendet!' "$SCREEN_DIR/events.log" ||
  { echo "FAIL: the box is not the success box"; exit 1; }
screen_grab "$(screen_geometry "$box")" "$SCREEN_DIR/box.png"
[ -n "$pictures" ] && screen_grab "$(screen_frame_geometry "$box")" "$pictures/success-box.png"
screen_assert_box_painted "$SCREEN_DIR/box.png" "the success box" blue

screen_press_enter "$box"
for _ in $(seq 100); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$sim_pid" 2>/dev/null; then echo "FAIL: the program goes on after the success box"; exit 1; fi
code=0
wait "$sim_pid" || code=$?
grep -q '"ev":"exit","code":0' "$SCREEN_DIR/events.log" || { echo "FAIL: no exit with code 0"; exit 1; }
echo "the program ended with exit code $code after Enter"
[ "$code" -eq 0 ] || { echo "FAIL: exit code $code"; exit 1; }
echo "PASS"
