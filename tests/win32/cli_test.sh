#!/usr/bin/env bash
# brennwerk-cli.exe under Wine, as a batch file meets it: what each command line writes on
# standard output and standard error, and the exit code Wine hands back (what %ERRORLEVEL%
# holds). Run by scripts/test-windows inside its prefix (WINEPREFIX and the Wine settings
# exported), before any test leaves converters in the registry: the search finds none.
# Usage: cli_test.sh BRENNWERK-CLI.EXE BRENNWERK.EXE FIRMWARE.MOT
set -uo pipefail
cli=$1 windowed=$2 firmware=$3
work=$(mktemp -d /tmp/bw-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# The subsystem field of a PE file's optional header: 2 windowed, 3 console.
subsystem() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(4096)
pe = struct.unpack_from("<I", data, 0x3C)[0]
assert data[pe:pe + 4] == b"PE\0\0", "no PE signature"
print(struct.unpack_from("<H", data, pe + 24 + 68)[0])
PY
}

check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then
    echo "ok    $what"
  else
    echo "FAIL  $what" >&2
    failed=1
  fi
}

# run NAME ARGS...: the exe in the folder $work/NAME (the firmware beside it), standard
# output and error without the console's carriage returns, the exit code in NAME.rc.
run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  cp "$firmware" "$work/$name/Firmware.mot"
  (cd "$work/$name" && timeout 60 wine "$cli" "$@" </dev/null >out.raw 2>err.raw)
  echo $? >"$work/$name.rc"
  tr -d '\r' <"$work/$name/out.raw" >"$work/$name.out"
  tr -d '\r' <"$work/$name/err.raw" >"$work/$name.err"
}
rc() { cat "$work/$1.rc"; }
lines() { wc -l <"$1"; }

check "brennwerk-cli.exe is a console program" test "$(subsystem "$cli")" = 3
check "brennwerk.exe stays a windowed program" test "$(subsystem "$windowed")" = 2

# Each case: name, exit code, what standard output starts with, what standard error is
# (exactly, "" for nothing), the arguments.
while IFS='|' read -r name code out err args; do
  # shellcheck disable=SC2086  # the arguments are single words
  run "$name" $args
  check "$name: exit code $code" test "$(rc "$name")" = "$code"
  check "$name: standard output starts with \"$out\"" \
    bash -c '[ -z "$1" ] && [ ! -s "$2" ] || { [ -n "$1" ] && [[ "$(cat "$2")" == "$1"* ]]; }' _ "$out" "$work/$name.out"
  check "$name: standard error is \"$err\"" test "$(cat "$work/$name.err")" = "$err"
done <<'CASES'
version|0|Brennwerk 7.3.0.0||--version
help|0|Aufruf: brennwerk-cli.exe [OPTIONEN]||--help
unknown|2||brennwerk: unbekannte Option "--verbos" (brennwerk --help zeigt den Aufruf).|--verbos
CASES

# No converter attached: the search's failure as a line on standard error (followed by the
# line on what to do), and 1. The caption and the port search's lines on standard output; no
# window.
run search --text
check "search: exit code 1" test "$(rc search)" = 1
check "search: the failure line on standard error" \
  test "$(head -n 1 "$work/search.err")" = "Fehler: USB-Port der LCD-Platine nicht gefunden!"
check "search: the caption first on standard output" \
  test "$(head -n 1 "$work/search.out")" = "Brennwerk v7.3"

# --summary in the console: the records of a file beside it counted, its damaged line named,
# the page written; a file that is not there gives 2.
mkdir -p "$work/summary"
printf '%s\n' \
  '{"started":"2026-03-02T06:00:00.000Z","result":"ok","code":"ok","duration_ms":45000,"host":"win-bench-4","converter":{"serial":null,"port":"COM3"}}' \
  '{"started":"2026-03-02T07:00:00.000Z","result":"failed","code":"line_error"}' \
  'kaputt' >"$work/summary/runs.jsonl"
run summary --summary --html seite.html runs.jsonl
check "summary: exit code 0" test "$(rc summary)" = 0
check "summary: the total" grep -q "Gesamt: 2 Läufe, 1 erfolgreich, 1 Fehler" "$work/summary.out"
check "summary: the damaged line named" grep -q '"runs.jsonl", Zeile 3: beschädigt' "$work/summary.err"
check "summary: the page written" grep -q "<svg viewBox" "$work/summary/seite.html"
run summary_missing --summary fehlt.jsonl
check "summary_missing: exit code 2" test "$(rc summary_missing)" = 2
check "summary_missing: named" grep -q '"fehlt.jsonl" kann nicht gelesen werden' "$work/summary_missing.err"

if [ "$failed" != 0 ]; then
  for f in "$work"/*.out "$work"/*.err; do echo "--- $(basename "$f")"; cat "$f"; done >&2
fi
exit "$failed"
