# Shared by the screen tests: a real X server with a window manager, and what its screen shows.
#
# The picture is read from the X server's own framebuffer (Xvfb -fbdir), the pixels a monitor
# would show. `xwd -root` is not used: with a reparenting window manager and windows that
# carry their own colormap (Qt's and Wine's do), it assembles the root picture window by
# window and leaves client areas black that the screen shows painted.

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"

SCREEN_W=${SCREEN_W:-1024}
SCREEN_H=${SCREEN_H:-600}

screen_skip_without_xvfb() {
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed (scripts/deps build installs it)"
    exit 77
  fi
  local tool
  for tool in openbox xdotool xwininfo xprop convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/deps build)"; exit 1; }
  done
}

# Starts Xvfb (framebuffer in $SCREEN_DIR) and openbox; exports DISPLAY.
screen_start() {
  unset QT_QPA_PLATFORM  # the suites run Qt offscreen; these tests want the X server
  SCREEN_DIR=$(mktemp -d /tmp/bw-screen.XXXXXX)
  SCREEN_PIDS=()
  trap screen_stop EXIT
  local i
  xvfb_start "$SCREEN_DIR" "${SCREEN_W}x${SCREEN_H}" -fbdir "$SCREEN_DIR" 2>&1 ||
    { echo "FAIL: Xvfb did not start"; exit 1; }
  SCREEN_PIDS+=("$XVFB_PID")
  for i in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
  local attempt
  for attempt in 1 2 3; do
    openbox --sm-disable >>"$SCREEN_DIR/openbox.log" 2>&1 &
    SCREEN_PIDS+=($!)
    for i in $(seq 100); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        # The pointer out of the pictures (a pointer left in one is no reason to fail the test).
        xdotool mousemove "$((SCREEN_W - 1))" "$((SCREEN_H - 1))" || true
        return 0
      fi
      kill -0 "${SCREEN_PIDS[-1]}" 2>/dev/null || break  # it gave up: once more
      sleep 0.1
    done
  done
  echo "FAIL: openbox did not start"; cat "$SCREEN_DIR/openbox.log" "$SCREEN_DIR/xvfb.log"; exit 1
}

# Ends what screen_start and screen_spawn started, newest first, each by its own id.
screen_stop() {
  local i
  for ((i = ${#SCREEN_PIDS[@]} - 1; i >= 0; i--)); do
    { kill "${SCREEN_PIDS[$i]}" 2>/dev/null && wait "${SCREEN_PIDS[$i]}" 2>/dev/null; } || true
  done
  [ -n "${SCREEN_KEEP:-}" ] || rm -rf "$SCREEN_DIR"
}

# Starts a program in the background and remembers it for the clean-up; its id in $SPAWNED.
screen_spawn() {
  "$@" &
  SPAWNED=$!
  SCREEN_PIDS+=("$SPAWNED")
}

# Waits until a visible window whose name matches the pattern exists: its id on stdout.
screen_wait_window() {
  local pattern=$1 seconds=${2:-30} i id
  for ((i = 0; i < seconds * 10; i++)); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until no visible window matches the pattern.
screen_wait_gone() {
  local pattern=$1 seconds=${2:-10} i
  for ((i = 0; i < seconds * 10; i++)); do
    xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# The window's absolute on-screen rectangle as "WxH+X+Y" (the client area, without frame).
screen_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^  Width:/ {w = $2} /^  Height:/ {h = $2}
    END {printf "%dx%d+%d+%d\n", w, h, x, y}'
}

# The window with the title bar and border the window manager gave it, as "WxH+X+Y".
screen_frame_geometry() {
  local inner left right top bottom w h x y
  inner=$(screen_geometry "$1")
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
  IFS='x+' read -r w h x y <<<"$inner"
  echo "$((w + ${left:-0} + ${right:-0}))x$((h + ${top:-0} + ${bottom:-0}))+$((x - ${left:-0}))+$((y - ${top:-0}))"
}

# Cuts a rectangle out of what the screen shows now: screen_grab WxH+X+Y out.png
screen_grab() {
  convert "xwd:$SCREEN_DIR/Xvfb_screen0" -crop "$1" +repage "png:$2"
}

# Fraction of the picture's pixels whose grey level is below (dark) or above (light) a level.
screen_fraction_below() {
  convert "$1" -colorspace gray -threshold "$2%" -negate -format '%[fx:mean]' info:
}
screen_fraction_above() {
  convert "$1" -colorspace gray -threshold "$2%" -format '%[fx:mean]' info:
}

# How many pixels differ clearly between two pictures of the same size.
screen_pixels_changed() {
  convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 5% \
    -format '%[fx:round(mean * w * h)]' info:
}

# Fraction of pure red pixels (the covering window the tests put up).
screen_fraction_red() {
  convert "$1" -fx 'r > 0.8 && g < 0.2 && b < 0.2' -format '%[fx:mean]' info:
}

# Fraction of the pixels in an icon's colour: red (the error icon) or blue (the information
# icon). The window under a box has neither: grey controls, black text, green lamps.
screen_fraction_icon() {
  case "$2" in
    red) convert "$1" -fx 'r > 0.7 && g < 0.3 && b < 0.3' -format '%[fx:mean]' info: ;;
    blue) convert "$1" -fx 'b > 0.5 && b - r > 0.25 && b - g > 0.1' -format '%[fx:mean]' info: ;;
  esac
}

# Passes when the picture looks like a painted window: mostly a light background, some dark
# text, little pure black. Prints the figures either way.
# The least share of dark pixels can be given: a box is mostly text, a window mostly controls.
screen_assert_painted() {
  local png=$1 what=$2 min_dark=${3:-0.003} light dark black
  light=$(screen_fraction_above "$png" 70)
  dark=$(screen_fraction_below "$png" 35)
  black=$(screen_fraction_below "$png" 3)
  echo "$what: light $light, dark $dark, black $black"
  awk -v l="$light" -v d="$dark" -v b="$black" -v m="$min_dark" \
    'BEGIN { exit !(l >= 0.6 && d >= m && b <= 0.2) }' ||
    { echo "FAIL: $what is not painted (light >= 0.6, dark >= $min_dark, black <= 0.2 wanted)"; return 1; }
}

# A painted message box also shows its icon (red for an error, blue for information): what
# an unpainted box leaves on the screen is light and dark too, but not in that colour.
screen_assert_box_painted() {
  local png=$1 what=$2 icon=$3 share
  screen_assert_painted "$png" "$what" || return 1
  share=$(screen_fraction_icon "$png" "$icon")
  echo "$what: $icon icon $share"
  awk -v c="$share" 'BEGIN { exit !(c >= 0.003) }' ||
    { echo "FAIL: $what shows no $icon icon (0.003 wanted)"; return 1; }
}

# Presses Enter on the keyboard, as a person would: the window must have the keyboard focus.
screen_press_enter() {
  local focus i
  for i in $(seq 30); do
    focus=$(xdotool getwindowfocus 2>/dev/null || true)
    [ "$focus" = "$1" ] && break
    sleep 0.1
  done
  [ "$focus" = "$1" ] || { echo "FAIL: window $1 does not have the keyboard focus ($focus has)"; return 1; }
  xdotool key Return
}

# For watching a window many times a second on a busy machine: as few processes as possible.
# The window's absolute rectangle as "WxH+X+Y", read with one process, into the variable $2.
screen_geometry_into() {
  local -n into=$2
  local line w=0 h=0 x=0 y=0
  local -a lines
  mapfile -t lines < <(xwininfo -id "$1" 2>/dev/null)
  for line in "${lines[@]}"; do
    [[ $line =~ Absolute\ upper-left\ X:\ *(-?[0-9]+) ]] && x=${BASH_REMATCH[1]}
    [[ $line =~ Absolute\ upper-left\ Y:\ *(-?[0-9]+) ]] && y=${BASH_REMATCH[1]}
    [[ $line =~ ^\ \ Width:\ *([0-9]+) ]] && w=${BASH_REMATCH[1]}
    [[ $line =~ ^\ \ Height:\ *([0-9]+) ]] && h=${BASH_REMATCH[1]}
  done
  into="${w}x${h}+${x}+${y}"
}

# Copies what the screen shows now (the framebuffer file), to be cut with screen_cut later.
screen_copy() {
  cp "$SCREEN_DIR/Xvfb_screen0" "$1"
}
screen_cut() {
  convert "xwd:$1" -crop "$2" +repage "png:$3"
}

# Seconds since the given $EPOCHREALTIME, with millisecond digits, without a process.
screen_seconds_since() {
  local us=$((${EPOCHREALTIME/./} - ${1/./}))
  printf '%d.%03d' $((us / 1000000)) $((us / 1000 % 1000))
}
