#!/usr/bin/env bash
# The page of `brennwerk --summary --html` in headless Chromium: it renders without network,
# and its screenshot shows the page (a light background, dark text) with its green and red bars.
#   summary_page_test.sh BRENNWERK MAKE_RECORDS [SCREENSHOT]
# SCREENSHOT (or BRENNWERK_SUMMARY_SHOT) keeps the picture.
set -euo pipefail
brennwerk=$1
make_records=$2
keep=${3:-${BRENNWERK_SUMMARY_SHOT:-}}

if ! command -v chromium >/dev/null; then
  if [ -n "${CI:-}" ]; then
    echo "chromium is missing (scripts/deps build installs it)" >&2
    exit 1
  fi
  echo "chromium is not installed: skipped" >&2
  exit 77
fi
for tool in convert identify; do
  command -v "$tool" >/dev/null || { echo "$tool (imagemagick) is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_records" --runs 4000 --days 30 --start 2026-03-01 --damaged 2 > "$work/runs.jsonl"
# (4000 made, 2 of them damaged.) A record whose texts try to become markup: the page must show them as text.
printf '%s\n' '{"started":"2026-03-20T09:00:00.000Z","result":"failed","code":"port_error","host":"<script>document.title=1</script>","converter":{"serial":"<b>x","port":"ttyUSB9"},"message":"<img src=x>"}' >> "$work/runs.jsonl"

status=0
"$brennwerk" --summary --html "$work/page.html" "$work/runs.jsonl" > "$work/out.txt" 2> "$work/err.txt" || status=$?
[ "$status" -eq 0 ] || { echo "brennwerk --summary ended with $status" >&2; cat "$work/err.txt" >&2; exit 1; }
grep -q "Gesamt: 3.999 Läufe" "$work/out.txt" || { echo "unexpected summary:" >&2; cat "$work/out.txt" >&2; exit 1; }
[ "$(grep -c 'beschädigt' "$work/err.txt")" -eq 2 ] || { echo "the damaged lines are not named:" >&2; cat "$work/err.txt" >&2; exit 1; }

timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --screenshot="$work/page.png" --window-size=1200,1600 \
  "file://$work/page.html" > "$work/chromium.log" 2>&1 || true
[ -s "$work/page.png" ] || { echo "no screenshot" >&2; tail -20 "$work/chromium.log" >&2; exit 1; }
[ -n "$keep" ] && cp "$work/page.png" "$keep"

size=$(identify -format '%wx%h' "$work/page.png")
[ "$size" = "1200x1600" ] || { echo "screenshot of $size" >&2; exit 1; }
# The share of the picture's pixels near a colour, in per mille: those pixels white, all else
# black (by way of magenta, which is near none of the colours asked for).
share() {
  convert "$work/page.png" -alpha off -fuzz 12% -fill '#ff00ff' +opaque "$1" -fill white \
    -opaque "$1" -fuzz 0 -fill black -opaque '#ff00ff' -format '%[fx:int(1000*mean)]' info:
}
white=$(share '#ffffff')
green=$(share '#2e8b57')
red=$(share '#c62828')
dark=$(share '#1d232a')
echo "white ${white}‰, green ${green}‰, red ${red}‰, text ${dark}‰"
fail=0
[ "$white" -ge 500 ] || { echo "the page is not mostly light" >&2; fail=1; }
[ "$green" -ge 20 ] || { echo "too little green: the bars of the successes are missing" >&2; fail=1; }
[ "$red" -ge 3 ] || { echo "too little red: the failures are missing" >&2; fail=1; }
[ "$dark" -ge 3 ] || { echo "too little dark text" >&2; fail=1; }
exit $fail
