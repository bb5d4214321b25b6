#!/usr/bin/env bash
# brennwerk-sim --gui without --realtime: the run goes by in virtual time, and its success box
# must then wait on the screen for a person (the simulation holds still meanwhile) instead of
# closing at once; Enter closes it and the program ends with exit code 0.
#   usage: virtual_time_box_test.sh <brennwerk-sim> <scenario.json>
set -euo pipefail
here=$(dirname "$0")
source "$here/screen_lib.sh"
sim=$(realpath "$1")
scenario=$(realpath "$2")

screen_skip_without_xvfb
screen_start

"$sim" --gui "$scenario" >"$SCREEN_DIR/events.log" 2>"$SCREEN_DIR/sim.log" &
sim_pid=$!
SCREEN_PIDS+=("$sim_pid")

box=$(screen_wait_window '^Information$' 60) || { echo "FAIL: no success box"; cat "$SCREEN_DIR/events.log" | tail -3; exit 1; }
grep -q 'Programmierung erfolgreich beendet!' "$SCREEN_DIR/events.log" ||
  { echo "FAIL: the box is not the success box"; exit 1; }
sleep 3
xdotool search --onlyvisible --name '^Information$' >/dev/null 2>&1 ||
  { echo "FAIL: the box closed by itself"; exit 1; }
kill -0 "$sim_pid" 2>/dev/null || { echo "FAIL: the simulation ended while the box was open"; exit 1; }
echo "the success box is still open 3 s after it appeared"
screen_grab "$(screen_geometry "$box")" "$SCREEN_DIR/box.png"
screen_assert_box_painted "$SCREEN_DIR/box.png" "the success box" blue

screen_press_enter "$box"
for _ in $(seq 100); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$sim_pid" 2>/dev/null && { echo "FAIL: the program goes on after the success box"; exit 1; }
code=0
wait "$sim_pid" || code=$?
[ "$code" -eq 0 ] || { echo "FAIL: brennwerk-sim ended with $code"; exit 1; }
grep -q '"ev":"exit","code":0' "$SCREEN_DIR/events.log" || { echo "FAIL: no exit with code 0"; exit 1; }
grep -q '"state":"ended"' "$SCREEN_DIR/events.log" || { echo "FAIL: the run did not end by itself"; exit 1; }
echo "PASS"
