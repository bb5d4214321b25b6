#!/usr/bin/env bash
# The Linux program in a folder with a firmware file and no converter, on a real X server with
# a window manager: its "Fehler" box must be painted on the screen, Enter must close it, and the
# program must go on with its window.
#   usage: error_box_test.sh <brennwerk> <Firmware.mot> [<picture folder>]
# The port search runs against an empty mocked device tree (umockdev), so it never touches a
# serial port of this machine.
set -euo pipefail
here=$(dirname "$0")
source "$here/screen_lib.sh"
program=$(realpath "$1")
firmware=$(realpath "$2")
pictures=${3:-}

screen_skip_without_xvfb
command -v umockdev-run >/dev/null || { echo "FAIL: umockdev-run is missing"; exit 1; }
screen_start
folder="$SCREEN_DIR/run"
mkdir -p "$folder"
cp "$firmware" "$folder/Firmware.mot"

# Its trace says when the box could first be answered (the rig answers boxes by it).
(cd "$folder" && BRENNWERK_EVENT_LOG="$SCREEN_DIR/events.jsonl" exec umockdev-run -- "$program") \
    >"$SCREEN_DIR/program.log" 2>&1 &
program_pid=$!
SCREEN_PIDS+=("$program_pid")

box=$(screen_wait_window '^Fehler$' 30) || { echo "FAIL: no \"Fehler\" box within 30 s"; exit 1; }
sleep 1  # what is painted late is not painted for the operator either
python3 - "$SCREEN_DIR/events.jsonl" <<'PY' || { echo "FAIL: no box_ready after the box's dialog line"; exit 1; }
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
opened = [e["t"] for e in lines if e["ev"] == "dialog" and e["caption"] == "Fehler"]
ready = [e["t"] for e in lines if e.get("box_ready") == "Fehler"]
print(f"box opened at {opened}, ready at {ready}")
sys.exit(0 if len(opened) == 1 and len(ready) == 1 and ready[0] >= opened[0] else 1)
PY
rect=$(screen_geometry "$box")
echo "box $box at $rect"
screen_grab "$rect" "$SCREEN_DIR/box.png"
[ -n "$pictures" ] && screen_grab "$(screen_frame_geometry "$box")" "$pictures/error-box.png"
screen_assert_box_painted "$SCREEN_DIR/box.png" "the \"Fehler\" box" red

# Moving the box over the window and back: what is uncovered must be painted again.
main=$(screen_wait_window '^Brennwerk' 5) || { echo "FAIL: no main window"; exit 1; }
xdotool windowmove "$box" 0 0
sleep 1
screen_grab "$(screen_geometry "$main")" "$SCREEN_DIR/main.png"
screen_assert_painted "$SCREEN_DIR/main.png" "the main window after the box moved away" 0.001
screen_grab "$(screen_geometry "$box")" "$SCREEN_DIR/box-moved.png"
screen_assert_box_painted "$SCREEN_DIR/box-moved.png" "the moved box" red

# Enter closes it, as a person would press it.
screen_press_enter "$box"
screen_wait_gone '^Fehler$' 10 || { echo "FAIL: Enter did not close the box"; exit 1; }
sleep 1
kill -0 "$program_pid" 2>/dev/null || { echo "FAIL: the program ended with the box"; exit 1; }
screen_wait_window '^Brennwerk' 5 >/dev/null || { echo "FAIL: the window is gone"; exit 1; }
screen_grab "$(screen_geometry "$main")" "$SCREEN_DIR/main-after.png"
screen_assert_painted "$SCREEN_DIR/main-after.png" "the main window after the box" 0.001
[ -n "$pictures" ] && screen_grab "$(screen_frame_geometry "$main")" "$pictures/window.png"
echo "PASS"
