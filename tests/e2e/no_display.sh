#!/usr/bin/env bash
# A start where SDL finds no display says so and ends with a non-zero code at once, holding nothing: a start
# right after it (here on the headless host) is not turned away as a second instance.
# Usage: no_display.sh <kestuCam>
set -uo pipefail

work=$(mktemp -d /tmp/kestu-e2e-XXXXXX)
pid=
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do echo "--- $log"; tail -20 "$log"; done
  exit 1
}

mkdir -p "$work/bin" "$work/home" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
cp "$1" "$work/bin/kestuCam"
cp "$(dirname "$1")/libVolumeDll.so" "$work/bin/"
cp -r "$(dirname "$1")/res" "$work/bin/res" 2>/dev/null
ini() {
  cat >"$work/platform.ini" <<INI
[paths]
home = $work/home
data = $work/data
runtime = $work/runtime
[host]
type = $1
[devices]
volume = simulated
[camera]
source = none
INI
}
export KESTU_PLATFORM=$work/platform.ini
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

ini sdl
timeout 30 "$work/bin/kestuCam" >"$work/sdl.log" 2>&1
code=$?
[[ $code -ne 124 ]] || fail "the start without a display kept running"
[[ $code -ne 0 ]] || fail "the start without a display ended with 0"
# One line of ours (the display libraries may add their own).
[[ $(grep -c '^kestu: no usable display' "$work/sdl.log") -eq 1 ]] || fail "not said in one line on standard error"

ini headless
"$work/bin/kestuCam" >"$work/headless.log" 2>&1 &
pid=$!
# Its main window in the list the layer publishes: it got past the instance check and runs.
shown=
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the headless start ended with $?"; }
  if grep -qs kestuCam "$work/runtime/kestu-windows/$pid.list"; then
    shown=1
    break
  fi
  sleep 0.1
done
[[ -n $shown ]] || fail "the headless start showed no main window"
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[[ $code -eq 0 ]] || fail "the headless run ended with $code after SIGTERM"
echo "ok: no display exits at once and holds nothing"
