#!/usr/bin/env bash
# Stored window bounds under a real window manager, over several runs: Xvfb
# with openbox, and the real-window bounds test run RUNS times (each a run of
# the program) over one data folder. Every run checks that the bounds it finds
# come back unchanged, for a window closed before the manager framed it and
# for one closed after; here the settings file must be the same after every
# run from the first on.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${BUILD_DIR:-build}
TESTS=$ROOT/$BUILD/tests/zoren_gui_tests
RUNS=${BOUNDS_RUNS:-5}
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "bounds: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "$TESTS" ] || { echo "bounds: build $TESTS first" >&2; exit 1; }

WORK=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "bounds: FAIL: $*" >&2; exit 1; }
until_file() {
  local end=$((SECONDS + 30))
  until [ -s "$1" ] || [ -e "$1" -a "${2:-}" = any ]; do
    [ $SECONDS -lt $end ] || fail "$1 did not appear within 30 s"
    sleep 0.1
  done
}

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
until_file "$WORK/display"
export DISPLAY=:$(head -n1 "$WORK/display")
# Openbox manages windows only once its startup command has run.
openbox --startup "touch '$WORK/wm-ready'" >"$WORK/openbox.log" 2>&1 &
pids+=($!)
until_file "$WORK/wm-ready" any

export XDG_DATA_HOME=$WORK/data QT_QPA_PLATFORM=xcb
INI=$XDG_DATA_HOME/ZorEN_MQTT/ZorEN_MQTT.ini
for ((run = 1; run <= RUNS; run++)); do
  "$TESTS" --gtest_filter='RealWindowBounds.*' --gtest_brief=1 >"$WORK/run.log" 2>&1 ||
    { cat "$WORK/run.log" >&2; fail "run $run"; }
  grep -q 'SKIPPED' "$WORK/run.log" && { cat "$WORK/run.log" >&2; fail "run $run did not get a real window"; }
  grep '^bounds' "$WORK/run.log" | sed "s/^/bounds: run $run: /"
  if [ "$run" -gt 1 ]; then
    cmp -s "$INI" "$WORK/first.ini" || { diff <(tr -d '\r' <"$WORK/first.ini") <(tr -d '\r' <"$INI") >&2 || true; fail "the stored bounds changed in run $run"; }
  else
    cp "$INI" "$WORK/first.ini"
  fi
done
echo "bounds: passed, $RUNS runs with the same stored bounds"
