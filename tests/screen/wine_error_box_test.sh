#!/usr/bin/env bash
# The Windows program under Wine, on a real X server with a window manager, in a folder with a
# firmware file and no converter: its search's "Fehler" box must be painted on the screen,
# Enter must close it, and the program must go on with its window.
#   usage: wine_error_box_test.sh <brennwerk.exe> <Firmware.mot> [<picture folder>]
# Runs in the caller's Wine prefix (WINEPREFIX and the rest set; created when missing).
# It ends the prefix's running Wine first, since Wine keeps to the display it started on.
set -euo pipefail
here=$(dirname "$0")
source "$here/screen_lib.sh"
program=$(realpath "$1")
firmware=$(realpath "$2")
pictures=${3:-}

screen_skip_without_xvfb
: "${WINEPREFIX:?set WINEPREFIX to a throw-away prefix}"
wineserver -k 2>/dev/null || true
screen_start
stop_wine() { wineserver -k 2>/dev/null || true; screen_stop; }
trap stop_wine EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the Wine prefix $WINEPREFIX (about half a minute)"
  mkdir -p "$WINEPREFIX"
  timeout 120 wine wineboot -i >"$SCREEN_DIR/wineboot.log" 2>&1
fi
# The window manager draws the frames, as on a desktop.
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d Y /f >/dev/null 2>&1
folder="$SCREEN_DIR/run"
mkdir -p "$folder"
cp "$firmware" "$folder/Firmware.mot"
(cd "$folder" && exec wine "$program") >"$SCREEN_DIR/program.log" 2>&1 &
program_pid=$!
SCREEN_PIDS+=("$program_pid")

box=$(screen_wait_window '^Fehler$' 60) || { echo "FAIL: no \"Fehler\" box within 60 s"; exit 1; }
sleep 2  # X exposures reach Wine's windows late
rect=$(screen_geometry "$box")
echo "box $box at $rect"
screen_grab "$rect" "$SCREEN_DIR/box.png"
screen_assert_box_painted "$SCREEN_DIR/box.png" "the \"Fehler\" box under Wine" red
main=$(screen_wait_window '^Brennwerk' 5) || { echo "FAIL: no main window"; exit 1; }
if [ -n "$pictures" ]; then
  screen_grab "$(screen_frame_geometry "$box")" "$pictures/error-box-wine.png"
fi

screen_press_enter "$box"
screen_wait_gone '^Fehler$' 10 || { echo "FAIL: Enter did not close the box"; exit 1; }
sleep 2
kill -0 "$program_pid" 2>/dev/null || { echo "FAIL: the program ended with the box"; exit 1; }
screen_wait_window '^Brennwerk' 5 >/dev/null || { echo "FAIL: the window is gone"; exit 1; }
screen_grab "$(screen_geometry "$main")" "$SCREEN_DIR/main.png"
screen_assert_painted "$SCREEN_DIR/main.png" "the window under Wine after the box" 0.001
[ -n "$pictures" ] && screen_grab "$(screen_frame_geometry "$main")" "$pictures/window-wine.png"
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
echo "PASS"
