#!/usr/bin/env bash
# The camera under Xvfb with the simulated sensor, driven by taps: the connecting notice, the live preview, a
# photograph at 320x240, a clip whose headers say XVID at 12 frames a second, a photograph at 640x480 after
# the resolution button restarted the camera, the full view, and the settings written at the close.
# Usage: camera_life.sh <kestuCam> <output folder for the screenshots>
set -uo pipefail

program=$1
out=$2

source "${BASH_SOURCE[0]%/*}/session.sh"

e2e_require Xvfb xdotool import convert identify python3
e2e_prepare "$program" app,camera
# Photographs and clips land in the documents folder of the private home.
shots=$work/home/Documents/My\ Kestu/kestuCam

# Screen positions of the control bar's buttons: the bar's window starts at y 407, its visible band at 423;
# mode buttons at x 48+, resolution buttons at x 140+43*i, the shutter place at x 712..752.
photo_mode=(67 451)
video_mode=(105 451)
resolution_640=(202 451)
shutter=(732 451)
middle=(400 240)

preview_shown() {
  shoot "$work/poll.png"
  e2e_preview_in "$work/poll.png"
}

wait_preview() {
  for _ in $(seq 60); do
    preview_shown && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    sleep 0.5
  done
  fail "no preview after $1 (yellow at 200,200: $(e2e_pixel "$work/poll.png" 200 200), cyan at 280,200: $(e2e_pixel "$work/poll.png" 280 200))"
}

count() {
  find "$shots" -maxdepth 1 -name "*.$1" 2>/dev/null | wc -l
}

# Waits until n files with ending $1 exist, then a little longer to see no more come.
wait_count() {
  local ending=$1 want=$2
  for _ in $(seq 60); do
    [[ $(count "$ending") -ge $want ]] && break
    sleep 0.5
  done
  sleep 2
  [[ $(count "$ending") -eq $want ]] || fail "expected $want .$ending files, found $(count "$ending"): $(ls "$shots" 2>/dev/null)"
}

newest() {
  ls -t "$shots"/*."$1" | head -1
}

check_jpeg() {
  local file=$1 want=$2 got
  # Through stdin: ImageMagick would read the brackets in the name as a frame selection.
  got=$(identify -format '%m %wx%h' - <"$file" 2>/dev/null)
  [[ $got == "JPEG $want" ]] || fail "photo $file is '$got', not 'JPEG $want'"
  echo "photo: $(basename "$file") $got"
  [[ $(basename "$file") =~ ^\[C\]\ [0-9]{8}_[0-9]{6}\.jpg$ ]] || fail "photo name $(basename "$file")"
}

e2e_start "$work/app.log"
mkdir -p "$out"
# The time to the first live picture: no controller here, so the camera opens at once and the picture follows
# the 4 s settle. Measured from the start and from the window showing (the start itself includes making the
# layer's fresh registry store, which this private folder needs on every run).
(
  for _ in $(seq 400); do
    if grep -q 'first picture' "$work/app.log"; then
      python3 -c "t = $(date +%s.%N); print('%.2f %.2f' % (t - $launched, t - $shown))" >"$work/first-picture"
      exit 0
    fi
    sleep 0.05
  done
) &
first_picture_watch=$!

# The connecting notice covers the picture area while the camera opens and settles (4 s).
sleep 1
shoot "$out/camera-notice.png"
echo "screenshot: $out/camera-notice.png"
preview_shown && fail "the preview shows before the camera settled"
wait_preview "the start"
sleep 1
shoot "$out/camera-preview.png"
echo "screenshot: $out/camera-preview.png"
# The picture area carries the test picture, far from black.
mean=$(convert "$out/camera-preview.png" -crop 600x300+100+70 +repage -format '%[fx:mean]' info:)
python3 -c "import sys; sys.exit(0 if float('$mean') > 0.2 else 1)" || fail "preview area is dark (mean $mean)"
echo "preview mean: $mean"

wait "$first_picture_watch"
[[ -s $work/first-picture ]] || fail "the program never logged its first picture"
read -r from_start from_window <"$work/first-picture"
echo "first picture: $from_start s after the start, $from_window s after the window showed"
# The settle's 4 s and the open step; a wait for a camera that no controller switches would add 5.5 s.
python3 -c "import sys; sys.exit(0 if $from_window < 6.5 else 1)" || fail "the first picture took $from_window s"

# One tap on the shutter, one photograph at the default 320x240.
tap "${shutter[@]}"
wait_count jpg 1
check_jpeg "$(newest jpg)" 320x240

# Two taps within a second: two photographs, neither replacing the other (the second of the same second is
# named " (2)").
xdotool mousemove "${shutter[@]}"
sleep 0.3
for _ in 1 2; do
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
done
wait_count jpg 3
echo "two quick taps: $(ls "$shots" | grep -c jpg) photographs in all"

# Video mode: the same place becomes record, then record stop.
tap "${video_mode[@]}"
sleep 1
tap "${shutter[@]}"
for _ in $(seq 40); do
  [[ $(count avi) -ge 1 ]] && break
  sleep 0.25
done
[[ $(count avi) -ge 1 ]] || fail "no clip file after the record tap"
# The clip file appears with its first whole second of frames.
started=$(python3 -c "print($(date +%s.%N) - 1.0)")
sleep 1.5
# The recording mark (red dot and mm:ss) in the picture's top-left corner.
shoot "$out/camera-recording.png"
echo "screenshot: $out/camera-recording.png"
sleep 1.5
tap "${shutter[@]}"
stopped=$(date +%s.%N)
wait_count avi 1
clip=$(newest avi)
[[ $(basename "$clip") =~ ^\[C\]\ [0-9]{8}_[0-9]{6}\.avi$ ]] || fail "clip name $(basename "$clip")"
seconds=$(python3 -c "print(round($stopped - $started, 2))")
python3 - "$clip" "$seconds" <<'PY' || fail "clip headers"
import struct, sys
path, seconds = sys.argv[1], float(sys.argv[2])
data = open(path, 'rb').read()
if data[:4] != b'RIFF' or data[8:12] != b'AVI ':
    sys.exit('not a RIFF AVI')
found = {}
def walk(start, end):
    pos = start
    while pos + 8 <= end:
        tag, size = data[pos:pos + 4], struct.unpack_from('<I', data, pos + 4)[0]
        body = pos + 8
        if tag == b'LIST':
            kind = data[body:body + 4]
            if kind in (b'hdrl', b'strl'):
                walk(body + 4, min(body + size, end))
        elif tag == b'avih':
            found['frames'] = struct.unpack_from('<I', data, body + 16)[0]
            found['size'] = struct.unpack_from('<II', data, body + 32)
        elif tag == b'strh' and data[body:body + 4] == b'vids' and 'handler' not in found:
            found['handler'] = data[body + 4:body + 8]
            found['scale'], found['rate'] = struct.unpack_from('<II', data, body + 20)
        elif tag == b'strf' and 'compression' not in found and 'handler' in found:
            found['compression'] = data[body + 16:body + 20]
        pos = body + size + (size & 1)
walk(12, len(data))
print('clip:', path.rsplit('/', 1)[-1], found, 'recorded about', seconds, 's')
if found.get('handler') != b'XVID' or found.get('compression') != b'XVID':
    sys.exit('codec tags are not XVID')
if found.get('scale', 0) == 0 or abs(found['rate'] / found['scale'] - 12.0) > 1e-6:
    sys.exit('rate is not 12 frames a second')
if found.get('size') != (320, 240):
    sys.exit('clip size is not 320x240')
# The sensor delivers 12 frames a second and the clip takes each one, so the clip plays about as long as it
# was recorded: never more than 12 a second over the time between the taps (with half a second for the
# file appearing after the record tap), and at least half of that on a loaded machine.
low, high = 12 * seconds * 0.5, 12 * (seconds + 0.5) + 2
if not low <= found.get('frames', 0) <= high:
    sys.exit('%d frames do not fit %.1f s of recording (%.0f..%.0f)' % (found.get('frames', 0), seconds, low, high))
PY

# The 640x480 button restarts the camera behind the notice; the next photograph has the new size.
tap "${photo_mode[@]}"
sleep 1
tap "${resolution_640[@]}"
sleep 0.5
preview_shown && fail "the preview stayed up while the camera restarted"
wait_preview "the resolution change"
tap "${shutter[@]}"
wait_count jpg 4
check_jpeg "$(newest jpg)" 640x480
# Back to video mode, which the settings keep.
tap "${video_mode[@]}"
sleep 1

# A tap in the middle of the picture switches to the full view: the title band and the control bar go and
# the picture fills the screen.
tap "${middle[@]}"
sleep 2
shoot "$out/camera-full.png"
echo "screenshot: $out/camera-full.png"
bar=$(e2e_pixel "$out/camera-full.png" 40 450)
[[ $bar == "0,0,0" ]] || fail "the bottom band still shows the control bar after the middle tap ($bar at 40,450)"
echo "full view: the control bar is gone"

# SIGTERM becomes the close request; the settings keep video mode and the 640x480 row.
e2e_terminate
python3 - "$work/bin/config/kestuCam.cfg" <<'PY' || fail "settings file"
import sys
lines = open(sys.argv[1], 'rb').read().decode('utf-16-le').lstrip('\ufeff').splitlines()
print('settings:', ' '.join(l for l in lines if l.startswith('|cam.')))
for want in ('|cam.save_mode|1', '|cam.play_mode|1'):
    if want not in lines:
        sys.exit('missing ' + want)
PY
echo "PASS"
