#!/usr/bin/env bash
# A camera that delivers only 640x480, under Xvfb: the start at the default 320x240 is refused, so the movie
# area stays dark and a shutter tap leaves the shutter idle with no photograph; 640x480 then gives the live
# picture, and choosing 1280x1024 darkens the movie area again instead of leaving the last picture up.
# Usage: camera_refused.sh <kestuCam> <output folder for the screenshots>
set -uo pipefail

program=$1
out=$2

source "${BASH_SOURCE[0]%/*}/session.sh"

e2e_require Xvfb xdotool import convert python3
e2e_prepare "$program" app,camera "[camera]
sizes = 640x480"
shots=$work/home/Documents/My\ Kestu/kestuCam

resolution_640=(202 451)
resolution_1280=(245 451)
shutter=(732 451)

# Mean brightness (0..1) of a region "WxH+X+Y" of a screenshot.
mean() {
  convert "$1" -crop "$2" +repage -format '%[fx:mean]' info:
}

# The picture area between the title bar and the control bar.
picture_area=600x300+100+70
# The shutter place of the control bar.
shutter_place=40x40+712+431

dark() {
  python3 -c "import sys; sys.exit(0 if float('$1') < 0.05 else 1)"
}

same() {
  python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) < 0.01 else 1)"
}

e2e_start "$work/app.log"
mkdir -p "$out"
# The refusal hides the notice at once; nothing settles.
sleep 3
shoot "$out/refused-start.png"
echo "screenshot: $out/refused-start.png"
m=$(mean "$out/refused-start.png" "$picture_area")
dark "$m" || fail "the movie area is not dark after the refused start (mean $m)"
idle=$(mean "$out/refused-start.png" "$shutter_place")
echo "refused start: picture mean $m"

# A shutter tap without a picture: no photograph, and the shutter stays as it was.
tap "${shutter[@]}"
sleep 1
shoot "$work/after-tap.png"
now=$(mean "$work/after-tap.png" "$shutter_place")
same "$idle" "$now" || fail "the shutter place changed after a tap without a picture ($idle -> $now)"
[[ $(find "$shots" -name '*.jpg' 2>/dev/null | wc -l) -eq 0 ]] || fail "a photograph was written without a picture"
echo "shutter without a picture: idle, no photograph"

# 640x480 works: the picture comes after the settle.
tap "${resolution_640[@]}"
lit=
for _ in $(seq 40); do
  sleep 0.5
  shoot "$work/poll.png"
  m=$(mean "$work/poll.png" "$picture_area")
  if ! dark "$m"; then
    lit=1
    break
  fi
done
[[ -n $lit ]] || fail "no picture at 640x480"
sleep 1
shoot "$out/refused-640.png"
echo "screenshot: $out/refused-640.png (picture mean $m)"

# 1280x1024 is refused: the last picture must not stay up, and the shutter is idle.
tap "${resolution_1280[@]}"
sleep 2
shoot "$out/refused-1280.png"
echo "screenshot: $out/refused-1280.png"
m=$(mean "$out/refused-1280.png" "$picture_area")
dark "$m" || fail "the old picture stayed up after the refused size (mean $m)"
now=$(mean "$out/refused-1280.png" "$shutter_place")
same "$idle" "$now" || fail "the shutter is not idle after the refused size ($idle -> $now)"
echo "refused 1280x1024: picture mean $m, shutter idle"

e2e_terminate
echo "PASS"
