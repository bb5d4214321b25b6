# A virtual X server for the scripts that source this file.

# xvfb_start DIR WxH [Xvfb argument ...]: starts Xvfb with a screen of that size and lets it
# choose a free display itself; its log goes to DIR/xvfb.log. XVFB_COMMAND runs it (default
# Xvfb; chroot ROOT Xvfb for a server inside a root of its own). Sets XVFB_PID and exports
# DISPLAY. Fails, with the server ended and its log shown, when it has not answered within 10 s.
xvfb_start() {
  local dir=$1 size=$2 fd i
  shift 2
  exec {fd}>"$dir/display"
  "${XVFB_COMMAND[@]:-Xvfb}" -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp "$@" \
    >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec {fd}>&-
  for i in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    return 1
  fi
  export DISPLAY=":$(head -n1 "$dir/display")"
}
