#!/usr/bin/env bash
# The program on Wayland with no desktop: weston's headless backend (pixman renderer, kiosk shell, one
# 800x480 output) and SDL's Wayland driver. The compositor gets its seat from the test module, which also
# moves and presses the pointer for the taps. The preview must show in the compositor's screenshot, a tap
# on the shutter must write a photograph, a tap on the picture must switch to the full view, and SIGTERM
# must close the program with its settings written, and so must the compositor's end under a second run.
# Usage: wayland_life.sh <kestuCam> <weston test seat module> <output folder for the screenshots>
set -uo pipefail

program=$1
seat_module=$2
out=$3

source "${BASH_SOURCE[0]%/*}/session.sh"

fail() {
  echo "FAIL: $*"
  [[ -f $work/app.log ]] && { echo "--- program log"; tail -40 "$work/app.log"; }
  [[ -f $work/weston.log ]] && { echo "--- weston log"; tail -20 "$work/weston.log"; }
  exit 1
}

e2e_require weston weston-screenshooter convert python3
if [[ ! -f $seat_module ]]; then
  echo "SKIP: the weston test seat module is not built (libweston-10-dev missing)"
  exit 77
fi
e2e_folder "$program" app,camera
shots=$work/home/Documents/My\ Kestu/kestuCam
mkdir -p "$out"

# The compositor keeps its socket in a runtime folder of its own; nothing of an X display is left in reach.
unset DISPLAY
export XDG_RUNTIME_DIR=$work/runtime
export WAYLAND_DISPLAY=wayland-kestu
fifo=$work/input.fifo
mkfifo "$fifo"
# --debug lets weston-screenshooter read the screen.
KESTU_WESTON_INPUT=$fifo weston --backend=headless-backend.so --use-pixman --width=800 --height=480 \
  --shell=kiosk-shell.so --idle-time=0 --socket="$WAYLAND_DISPLAY" --debug --modules="$seat_module" \
  >"$work/weston.log" 2>&1 &
display_pid=$!
for _ in $(seq 150); do
  [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] && grep -q 'test seat: pointer and keyboard' "$work/weston.log" && break
  kill -0 "$display_pid" 2>/dev/null || fail "weston did not start"
  sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || fail "weston made no socket"
grep -q 'test seat: pointer and keyboard' "$work/weston.log" || fail "the compositor has no seat"

# wl_shoot <png>: the compositor's screen.
wl_shoot() {
  local dir=$work/shot
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && timeout 10 weston-screenshooter >/dev/null 2>&1) || return 1
  local made
  made=$(ls "$dir"/*.png 2>/dev/null | head -1)
  [[ -n $made ]] && mv "$made" "$1"
}

tap() {
  printf 'move %d %d\n' "$1" "$2" >"$fifo"
  sleep 0.3
  echo down >"$fifo"
  sleep 0.15
  echo up >"$fifo"
  sleep 0.5
}

SDL_VIDEODRIVER=wayland "${app_cmd[@]}" >"$work/app.log" 2>&1 &
app_pid=$!
e2e_wait_preview wl_shoot
cp "$work/poll.png" "$out/wayland-preview.png"
echo "screenshot: $out/wayland-preview.png"

# Photo mode, then the shutter: a photograph lands in the documents folder.
tap 67 451
sleep 1
tap 732 451
for _ in $(seq 40); do
  [[ -n $(find "$shots" -maxdepth 1 -name '*.jpg' 2>/dev/null) ]] && break
  sleep 0.5
done
photo=$(find "$shots" -maxdepth 1 -name '*.jpg' 2>/dev/null | head -1)
[[ -n $photo ]] || fail "the shutter tap wrote no photograph"
echo "photograph: $(basename "$photo")"

# A tap in the middle of the picture switches to the full view, where the control bar is gone. The pointer
# then leaves the picture so that it is not in the screenshot.
tap 400 240
printf 'move 799 0\n' >"$fifo"
sleep 2
wl_shoot "$out/wayland-full.png" || fail "no screenshot"
echo "screenshot: $out/wayland-full.png"
bar=$(e2e_pixel "$out/wayland-full.png" 40 450)
[[ $bar == "0,0,0" ]] || fail "the bottom band still shows the control bar after the middle tap ($bar at 40,450)"

e2e_terminate
[[ -s $work/bin/config/kestuCam.cfg ]] || fail "no settings written at the close"

# A second run loses its compositor: SDL turns the broken connection into a quit, and the program ends by its
# close path with its settings written.
rm -f "$work/bin/config/kestuCam.cfg"
SDL_VIDEODRIVER=wayland "${app_cmd[@]}" >"$work/app.log" 2>&1 &
app_pid=$!
e2e_wait_preview wl_shoot
kill -KILL "$display_pid"
wait "$display_pid" 2>/dev/null
display_pid=
e2e_wait_end
[[ -s $work/bin/config/kestuCam.cfg ]] || fail "no settings written when the compositor went away"
echo "compositor lost: the program ended with its settings written"
echo "PASS"
