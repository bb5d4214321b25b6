#!/usr/bin/env bash
# `brennwerk --text` with no display at all (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset):
# the search's message and exit 1 without a converter, exit 2 for a refused option or for the
# window without a display (none named, or one that does not answer), --list without a
# converter, 130 after Ctrl-C, 143 after SIGTERM, 129 after SIGHUP and 131 after SIGQUIT; the
# window (on Qt's offscreen platform) after each of these signals alike.
#   usage: no_display_test.sh <brennwerk> <Firmware.mot>
set -uo pipefail
program=$(realpath "$1")
firmware=$(realpath "$2")
command -v umockdev-run >/dev/null || { echo "FAIL: umockdev-run is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$firmware" "$work/Firmware.mot"
failed=0

# Runs the program in the work folder with no display and an empty device tree.
bare() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    umockdev-run -- "$program" "$@")
}

expect() {  # name, wanted status, got status, file, text it must hold
  local name=$1 want=$2 got=$3 file=$4 text=$5
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name: exit $got, expected $want"; cat "$file"; failed=1
  elif ! grep -qF -- "$text" "$file"; then
    echo "FAIL: $name: \"$text\" not in:"; cat "$file"; failed=1
  else
    echo "ok: $name (exit $got)"
  fi
}

bare --text >"$work/out" 2>"$work/err"
expect "no converter: the caption" 1 $? "$work/out" "Brennwerk v7.3"
expect "no converter: the search's message" 1 1 "$work/err" \
  "Fehler: Keinen ComPort auf dem PC gefunden!"
expect "no converter: what to do" 1 1 "$work/err" \
  "Abhilfe: Der PC hat keinen seriellen Port: den USB-Seriell-Wandler anstecken"
if grep -qi "qt\.\|platform plugin" "$work/err"; then
  echo "FAIL: Qt spoke in text mode:"; cat "$work/err"; failed=1
fi

bare >"$work/out" 2>"$work/err"
expect "the window without a display" 2 $? "$work/err" \
  "kein Bildschirm gefunden (DISPLAY und WAYLAND_DISPLAY sind leer); im Terminal läuft brennwerk --text."
[ "$(wc -l <"$work/err")" = 1 ] || { echo "FAIL: more than one line:"; cat "$work/err"; failed=1; }

for refused in "--txt" "--serial" "--text --text" "--port --text"; do
  # shellcheck disable=SC2086  # the options are split on purpose
  bare $refused >"$work/out" 2>"$work/err"
  expect "refused: $refused" 2 $? "$work/err" "brennwerk: "
  [ "$(wc -l <"$work/err")" = 1 ] || { echo "FAIL: $refused: not one line"; failed=1; }
done

# A display that is named but cannot be reached (a session that logged out, a wrong :N): the
# same one line, not Qt's abort. The display number is one no X server here listens on.
dead=90
while [ -e "/tmp/.X11-unix/X$dead" ] || grep -q "X11-unix/X$dead\$" /proc/net/unix; do
  dead=$((dead + 1))
done
for shown in "DISPLAY=:$dead" "WAYLAND_DISPLAY=wayland-$dead" "DISPLAY=:$dead WAYLAND_DISPLAY=w"; do
  # shellcheck disable=SC2086  # the variables are split on purpose
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    XDG_RUNTIME_DIR="$work" $shown umockdev-run -- "$program") >"$work/out" 2>"$work/err"
  expect "unreachable display: $shown" 2 $? "$work/err" "antwortet nicht); im Terminal läuft brennwerk --text."
  [ "$(wc -l <"$work/err")" = 1 ] || { echo "FAIL: $shown: not one line:"; cat "$work/err"; failed=1; }
done

# --list: no converter is a line on standard error and exit 1; options that mean nothing
# beside it are refused.
bare --list >"$work/out" 2>"$work/err"
expect "--list without a converter" 1 $? "$work/err" "brennwerk: Kein USB-Seriell-Wandler gefunden."
[ -s "$work/out" ] && { echo "FAIL: --list printed:"; cat "$work/out"; failed=1; }
bare --list --fast >"$work/out" 2>"$work/err"
expect "--list --fast" 2 $? "$work/err" "--list zeigt nur die Wandler und endet; \"--fast\" passt nicht dazu."

bare -V >"$work/out" 2>"$work/err"
expect "-V" 0 $? "$work/out" "Brennwerk 7.3"

bare --help >"$work/out" 2>"$work/err"
expect "--help names --text" 0 $? "$work/out" "--text"

# A signal: the process is told, closes the port and says so, in one line. (Before its first
# second it has no port open yet; the run's release of the board is tested in the simulator.)
# SIGHUP comes when the terminal or the ssh session goes, SIGQUIT with Ctrl-\.
signal_line() {  # signal: what the line names
  case $1 in INT) echo "Strg+C" ;; *) echo "SIG$1" ;; esac
}
signal_status() {  # signal: 128 plus its number
  echo $((128 + $(kill -l "$1")))
}
# face (text or window), signal: sends it half a second after the start.
interrupt() {
  local face=$1 signal=$2 pid child status
  if [ "$face" = text ]; then
    bare --text >"$work/out" 2>"$work/err" &
  else
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
      umockdev-run -- "$program") >"$work/out" 2>"$work/err" &
  fi
  pid=$!
  sleep 0.5
  # umockdev-run forwards nothing: the signal goes to the program, its child.
  child=$(pgrep -P "$pid" -f "$program" || pgrep -P "$(pgrep -P "$pid" | head -n1)" -f "$program")
  kill -s "$signal" "${child:-$pid}"
  wait "$pid"
  status=$?
  expect "$face: SIG$signal" "$(signal_status "$signal")" "$status" "$work/err" \
    "$(signal_line "$signal"): Lauf abgebrochen; der Port ist geschlossen, DTR und RTS sind aus."
  [ "$(grep -c "Lauf abgebrochen" "$work/err")" = 1 ] || { echo "FAIL: not one line"; failed=1; }
}
for face in text window; do
  for signal in INT TERM HUP QUIT; do interrupt "$face" "$signal"; done
done

[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
