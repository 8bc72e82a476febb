#!/usr/bin/env bash
# The program by touch alone, under Xvfb with the simulated camera: not one key is pressed. From the camera
# view the control bar's play list key opens the play list, "+" the file browser; a folder's two clips are
# marked and added, a double tap plays the first, a tap on the picture brings the bars back; the volume goes
# up by a tap on its bars, next starts the second clip, the media info key opens its panel where the audio
# arrow switches to the clip's second sound track, the title bar's settings key opens the settings where
# CONTINUE is turned on, and the exit key ends the program. Started again, the clip played from the list goes
# on from where it was.
# Usage: touch_only.sh <kestuCam> <output folder for the screenshots>
set -uo pipefail

program=$1
out=$2

source "${BASH_SOURCE[0]%/*}/session.sh"

e2e_require Xvfb xdotool import convert iconv python3 ffmpeg
e2e_prepare "$program" app,movie,mediainfo
docs=$work/home/Documents
config=$work/bin/config
mkdir -p "$docs/Trip" "$config" "$out"

# Clips as an encoder leaves them by default (its own key frame distance of 250 frames: one every 10 s at
# 25 fps), long enough that nothing ends while the run looks at it. The second has two sound tracks.
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i "testsrc=size=320x240:rate=25:duration=30" -f lavfi -i "sine=frequency=440:duration=30" \
   -c:v libx264 -pix_fmt yuv420p -c:a aac -metadata title="Beach" "$docs/Trip/trip-1.mp4" || fail "no first clip"
ff -f lavfi -i "testsrc2=size=320x240:rate=25:duration=30" -f lavfi -i "sine=frequency=440:duration=30" \
   -f lavfi -i "sine=frequency=660:duration=30" -map 0 -map 1 -map 2 -pix_fmt yuv420p \
   -metadata:s:a:0 language=eng -metadata:s:a:1 language=kor "$docs/Trip/trip-2.mkv" || fail "no second clip"

# The program's own text files (utf16), CR LF. The volume starts at 40.
printf '|.soft_volume|40\r\n|cam.play_mode|1\r\n|cam.save_mode|0\r\n|player.play_mode|0\r\n|player.skip|10\r\n|player.continue|0\r\n|caption.font_size|2\r\n|caption.font_color|0\r\n' |
  utf16 >"$config/kestuCam.cfg"

# Screen places on the 800 x 480 screen. Control bar (y 407..480, keys centred at y 451): next at x 105 in the
# mode well, the volume's bars from x 324 to 464, media info at 501, the play list key at 650, stop at 732.
# Title bar: settings at 655, exit at 769 (y 30). Panels from y 60, rows 36 high.
bar_y=451
next_key=105
volume_bars=324
media_info_key=501
play_list_key=650
settings_key=655
exit_key=769
add_key=(656 452)
row_y() { echo $((60 + 36 * $1 + 18)); }
# The media info box (550 x 340) and the settings box (340 x 320) are centred in 800 x 347 from y 60.
audio_next=(634 271)
continue_right=(527 295)

# The notice box's accent edge (45, 94, 172) at its top left, around (190, 183).
notice_in() { near "$1" 300 183 45,94,172; }

playing_count() { grep -cF "playing $1" "$work/run.log"; }

e2e_start "$work/run.log"
e2e_wait_preview shoot
shoot "$out/touch-e2e-camera.png"
echo "screenshot: $out/touch-e2e-camera.png"

# The play list key; an empty list, then "+": the browser.
tap "$play_list_key" "$bar_y"
sleep 1
shoot "$out/touch-e2e-play-list.png"
echo "screenshot: $out/touch-e2e-play-list.png"
near "$out/touch-e2e-play-list.png" 738 451 59,62,71 || fail "the play list key did not open the play list panel"
tap "${add_key[@]}"
sleep 1
# The tree: the desktop (row 0), documents (row 1); open documents by its expander and select "Trip".
tap 45 "$(row_y 1)"
tap 200 "$(row_y 2)"
sleep 0.5
# Both clips marked in the list, then added: the play list shows them.
tap 340 "$(row_y 0)"
tap 340 "$(row_y 1)"
shoot "$out/touch-e2e-browser.png"
echo "screenshot: $out/touch-e2e-browser.png"
tap "${add_key[@]}"
sleep 1
shoot "$out/touch-e2e-added.png"

# A double tap plays the first clip (in the full view); a tap on the picture gives the bars back.
double_tap 400 "$(row_y 0)"
wait_log 'playing C:\Documents\Trip\trip-1.mp4' 10 || fail "the double tap did not play the first clip"
sleep 1.5
tap 400 240
sleep 1
shoot "$out/touch-e2e-playing.png"
echo "screenshot: $out/touch-e2e-playing.png"

# Volume up by a tap near the end of its bars (x 450: level 90 of 100); the notice shows the level.
tap 450 "$bar_y"
shoot "$out/touch-e2e-volume.png"
echo "screenshot: $out/touch-e2e-volume.png"
notice_in "$out/touch-e2e-volume.png" || fail "no volume notice after the tap"

# Next: the second clip.
sleep 1.5
tap "$next_key" "$bar_y"
wait_log 'playing C:\Documents\Trip\trip-2.mkv' 10 || fail "next did not start the second clip"
sleep 1.5

# Media info, and its audio arrow: the clip is opened again with its other sound track.
tap "$media_info_key" "$bar_y"
sleep 1
shoot "$out/touch-e2e-media-info.png"
echo "screenshot: $out/touch-e2e-media-info.png"
tap "${audio_next[@]}"
for _ in $(seq 50); do
  [[ $(playing_count 'C:\Documents\Trip\trip-2.mkv') -ge 2 ]] && break
  sleep 0.1
done
[[ $(playing_count 'C:\Documents\Trip\trip-2.mkv') -ge 2 ]] || fail "the audio arrow did not switch the sound track"
sleep 1
shoot "$out/touch-e2e-audio-2.png"
echo "screenshot: $out/touch-e2e-audio-2.png"

# Settings from the title bar: CONTINUE on.
tap "$settings_key" 30
sleep 1
tap "${continue_right[@]}"
sleep 0.5
shoot "$out/touch-e2e-settings.png"
echo "screenshot: $out/touch-e2e-settings.png"

# Past the clip's second key frame (10 s), then the exit key.
sleep 9
tap "$exit_key" 30
e2e_wait_end
lines=$(iconv -f UTF-16 -t UTF-8 "$config/Playlist(0).kestu" | tr -d '\r')
echo "$lines"
resume() { awk -F'|' -v name="$1" '$3 == name {print $4}' <<<"$lines"; }
first=$(resume trip-2.mkv)
[[ -n $first && $first -ge 10 ]] || fail "the second clip kept '$first', not 10 s or more"
settings=$(iconv -f UTF-16 -t UTF-8 "$config/kestuCam.cfg" | tr -d '\r')
grep -qx '|player.continue|1' <<<"$settings" || fail "CONTINUE is not on in the settings file: $settings"
grep -qx '|.soft_volume|90' <<<"$settings" || fail "the settings file does not hold volume 90: $settings"

# Started again: the play list key, a double tap on the second clip, and it goes on from its place (the key
# frame at 10 s), not from the start.
e2e_start "$work/run2.log"
e2e_wait_preview shoot
tap "$play_list_key" "$bar_y"
sleep 1
double_tap 400 "$(row_y 1)"
for _ in $(seq 100); do
  grep -qF 'playing C:\Documents\Trip\trip-2.mkv' "$work/run2.log" && break
  sleep 0.1
done
grep -qF 'playing C:\Documents\Trip\trip-2.mkv' "$work/run2.log" || fail "the second clip did not play after the restart"
sleep 2
tap 400 240
sleep 1
shoot "$out/touch-e2e-resumed.png"
echo "screenshot: $out/touch-e2e-resumed.png"
tap "$exit_key" 30
e2e_wait_end
lines=$(iconv -f UTF-16 -t UTF-8 "$config/Playlist(0).kestu" | tr -d '\r')
echo "$lines"
again=$(resume trip-2.mkv)
[[ -n $again && $again -ge 10 ]] || fail "after the restart the clip played from the start (kept '$again')"
echo "PASS"
