#!/usr/bin/env bash
# The program's life under Xvfb: it starts and shows its window, a second start exits with 16 and restores
# the first, a termination request closes it with exit code 0 and the settings file written byte for byte.
# Usage: program_life.sh <kestuCam> <golden kestuCam.cfg> <output folder for the screenshot>
set -uo pipefail

program=$1
golden=$2
out=$3

for tool in Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d /tmp/kestu-e2e-XXXXXX)
xvfb_pid=
first_pid=
cleanup() {
  [[ -n $first_pid ]] && kill -KILL "$first_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# The program writes config/ beside itself, so it runs from a copy in the private folder; the skin file
# it reads at run time goes along.
mkdir -p "$work/bin" "$work/home" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/bin/kestuCam"
cp -r "$(dirname "$program")/res" "$work/bin/res" 2>/dev/null
cat >"$work/platform.ini" <<INI
[paths]
home = $work/home
data = $work/data
runtime = $work/runtime
[host]
type = sdl
[screen]
width = 800
height = 480
[devices]
volume = simulated
[camera]
source = simulated
[log]
channels = app
INI
export KESTU_PLATFORM=$work/platform.ini

display=
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
    display=:$n
    break
  fi
done
[[ -n $display ]] || fail "no free X display"
Xvfb "$display" -screen 0 800x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done

"$work/bin/kestuCam" >"$work/first.log" 2>&1 &
first_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^kestu' 2>/dev/null | head -1)
  [[ -n $window ]] && break
  kill -0 "$first_pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/first.log")"
  sleep 0.2
done
[[ -n $window ]] || fail "no program window appeared"
sleep 1
mkdir -p "$out"
import -window root "$out/program-start.png" || fail "no screenshot"
echo "screenshot: $out/program-start.png"

# A second start hands over to the first and ends with 16; the first gets the restore request.
timeout 30 "$work/bin/kestuCam" >"$work/second.log" 2>&1
second=$?
[[ $second -eq 16 ]] || fail "the second start exited with $second, not 16"
kill -0 "$first_pid" 2>/dev/null || fail "the first instance ended when the second started"
restored=
for _ in $(seq 50); do
  if grep -q 'restore requested' "$work/first.log"; then
    restored=1
    break
  fi
  sleep 0.1
done
[[ -n $restored ]] || fail "the running window got no restore request"
xdotool search --onlyvisible --name '^kestu' >/dev/null 2>&1 || fail "the running window is not visible"
[[ $(xdotool search --name '^kestu' | wc -l) -eq 1 ]] || fail "more than one program window"

# SIGTERM becomes the main window's close request.
kill -TERM "$first_pid"
status=
for _ in $(seq 150); do
  if ! kill -0 "$first_pid" 2>/dev/null; then
    wait "$first_pid"
    status=$?
    break
  fi
  sleep 0.2
done
[[ -n $status ]] || fail "the program did not end after the close request"
first_pid=
[[ $status -eq 0 ]] || fail "the program exited with $status: $(cat "$work/first.log")"
grep -q 'shutdown' "$work/first.log" || fail "the close request did not reach the shutdown"
cmp "$work/bin/config/kestuCam.cfg" "$golden" || fail "settings file differs from $golden"
echo "PASS"
