#!/usr/bin/env bash
# A bench in the window (brennwerk --all), on a real X server with a window manager, in real
# time: one row per converter below the window's own controls; the converter whose board
# refuses the ID shows its outcome lamp red and no box opens; closing the window during the
# other runs cancels them (exit code 1, their records "cancelled", every port closed).
#   usage: bench_rows_test.sh <brennwerk-sim> <bench scenario.json>
set -euo pipefail
here=$(dirname "$0")
source "$here/screen_lib.sh"
sim=$(realpath "$1")
template=$(realpath "$2")

screen_skip_without_xvfb
screen_start

# The template's records go to a file of this test's own.
log="$SCREEN_DIR/runs.jsonl"
scenario="$SCREEN_DIR/bench.json"
sed "s|\"bench-runs.jsonl\"|\"$log\"|" "$template" >"$scenario"

"$sim" --gui --realtime "$scenario" >"$SCREEN_DIR/events.log" 2>"$SCREEN_DIR/sim.log" &
sim_pid=$!
SCREEN_PIDS+=("$sim_pid")

window=$(screen_wait_window '^Brennwerk' 30) || { echo "FAIL: no window"; exit 1; }
for _ in $(seq 150); do
  grep -q '"name":"OutcomePanel","color":"\$000000FF","port":"COM7"' "$SCREEN_DIR/events.log" && break
  sleep 0.1
done
grep -q '"name":"OutcomePanel","color":"\$000000FF","port":"COM7"' "$SCREEN_DIR/events.log" ||
  { echo "FAIL: COM7's row never showed its failure"; exit 1; }
sleep 1  # the screen follows the controls within a frame or two
xdotool search --onlyvisible --name '^Fehler$' >/dev/null 2>&1 && { echo "FAIL: a box opened"; exit 1; }
screen_copy "$SCREEN_DIR/rows.xwd"
geometry=$(screen_geometry "$window")
screen_cut "$SCREEN_DIR/rows.xwd" "$geometry" "$SCREEN_DIR/rows.png"
IFS='x+' read -r width height _ _ <<<"$geometry"
echo "window ${width}x${height}"
[ "$height" -ge 200 ] || { echo "FAIL: the window did not grow for its three rows"; exit 1; }
screen_assert_painted "$SCREEN_DIR/rows.png" "the window with its rows"
red=$(screen_fraction_red "$SCREEN_DIR/rows.png")
echo "red: $red"
awk -v r="$red" 'BEGIN { exit !(r > 0.002 && r < 0.05) }' ||
  { echo "FAIL: no red outcome lamp on the screen (red $red)"; exit 1; }

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
code=0
wait "$sim_pid" || code=$?
[ "$code" -eq 0 ] || { echo "FAIL: brennwerk-sim ended with $code"; exit 1; }
grep -q '"ev":"exit","code":1' "$SCREEN_DIR/events.log" || { echo "FAIL: no exit with code 1"; exit 1; }
results=$(grep -o '"result":"[a-z]*"' "$log" | sort | uniq -c | tr -s ' ')
echo "records: $results"
[ "$(grep -c '"result":"cancelled"' "$log")" -eq 2 ] && [ "$(grep -c '"result":"failed"' "$log")" -eq 1 ] ||
  { echo "FAIL: the records are not two cancelled runs and one failed"; exit 1; }
opened=$(grep -c '"action":"open",' "$SCREEN_DIR/events.log")
closed=$(grep -c '"action":"close",' "$SCREEN_DIR/events.log")
[ "$opened" -eq "$closed" ] || { echo "FAIL: $opened ports opened, $closed closed"; exit 1; }
echo "PASS"
