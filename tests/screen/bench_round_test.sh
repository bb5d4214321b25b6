#!/usr/bin/env bash
# A bench's window after its round, on a real X server with a window manager, at the screen
# density given: every row with its outcome (lamp and whole text), the round's summary, the
# search button ready for the next tray; nothing closes until the operator does (exit code 1:
# one board failed).
#   usage: bench_round_test.sh <brennwerk-sim> <bench scenario.json> <ppi> <picture.png>
set -euo pipefail
here=$(dirname "$0")
# A screen of that density is a large one: the window fits on it whole.
[ "$3" -le 96 ] || { SCREEN_W=1920; SCREEN_H=1080; }
source "$here/screen_lib.sh"
sim=$(realpath "$1")
template=$(realpath "$2")
ppi=$3
picture=$4

screen_skip_without_xvfb
screen_start

log="$SCREEN_DIR/runs.jsonl"
scenario="$SCREEN_DIR/bench.json"
# A firmware of one code and one data flash page: the run still programs every page, but the
# fast run and the short file keep the real-time round under a minute.
firmware=$(dirname "$template")/Firmware.mot
{ head -9 "$firmware"; grep '^S2240024' "$firmware"; tail -1 "$firmware"; } >"$SCREEN_DIR/Firmware.mot"
sed -e "s|\"bench-runs.jsonl\"|\"$log\", \"--fast\"|" \
    -e "s|^{|{\"ppi\": $ppi, \"firmware\": \"Firmware.mot\",|" "$template" >"$scenario"

"$sim" --gui --realtime "$scenario" >"$SCREEN_DIR/events.log" 2>"$SCREEN_DIR/sim.log" &
sim_pid=$!
SCREEN_PIDS+=("$sim_pid")

window=$(screen_wait_window '^Brennwerk' 30) || { echo "FAIL: no window"; exit 1; }
for _ in $(seq 900); do
  grep -q '"text":"2 erfolgreich, 1 Fehler"}' "$SCREEN_DIR/events.log" && break
  sleep 0.1
done
grep -q '"text":"2 erfolgreich, 1 Fehler"}' "$SCREEN_DIR/events.log" ||
  { echo "FAIL: the round never summed itself up"; exit 1; }
sleep 1  # the screen follows the controls within a frame or two
kill -0 "$sim_pid" 2>/dev/null || { echo "FAIL: the window closed after its round"; exit 1; }
screen_copy "$SCREEN_DIR/round.xwd"
geometry=$(screen_geometry "$window")
screen_cut "$SCREEN_DIR/round.xwd" "$geometry" "$picture"
IFS='x+' read -r width height _ _ <<<"$geometry"
echo "window ${width}x${height} at $ppi ppi"
screen_assert_painted "$picture" "the window after its round"
red=$(screen_fraction_red "$picture")
echo "red: $red"
awk -v r="$red" 'BEGIN { exit !(r > 0.001 && r < 0.05) }' ||
  { echo "FAIL: no red outcome lamp on the screen (red $red)"; exit 1; }
grep -q '"control":"SuchenButton","value":true' "$SCREEN_DIR/events.log" ||
  { echo "FAIL: the search button is not offered for the next round"; exit 1; }

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
code=0
wait "$sim_pid" || code=$?
[ "$code" -eq 0 ] || { echo "FAIL: brennwerk-sim ended with $code"; exit 1; }
grep -q '"ev":"exit","code":1' "$SCREEN_DIR/events.log" || { echo "FAIL: no exit with code 1"; exit 1; }
[ "$(grep -c '"code":"ok"' "$log")" -eq 2 ] && [ "$(grep -c '"code":"id_rejected"' "$log")" -eq 1 ] ||
  { echo "FAIL: the records are not two ok and one id_rejected"; exit 1; }
echo "PASS"
