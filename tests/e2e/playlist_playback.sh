#!/usr/bin/env bash
# Playback from the play list in the real program under Xvfb, without a camera: F8 shows the play list panel,
# Enter plays its first entry in the full view, the picture and its subtitle show there and, after a tap, in
# the normal view; Down lowers the volume; the entry ends and "PLAY ALL" starts the next one, where Right
# skips ahead and Space pauses; the title bar's exit stops playback and ends the program. The play list file
# then holds -1 for the entry that ended and the paused position of the other, the settings file the volume.
# Usage: playlist_playback.sh <kestuCam> <media fixture folder> <output folder for the screenshots>
set -uo pipefail

program=$1
media=$2
out=$3

source "${BASH_SOURCE[0]%/*}/session.sh"

e2e_require Xvfb xdotool import convert iconv python3
e2e_prepare "$program" app,movie
# No camera, so that nothing but the play list decides what the movie frame shows.
sed -i 's/^source = simulated$/source = none/' "$work/platform.ini"
docs=$work/home/Documents
config=$work/bin/config
mkdir -p "$docs" "$config" "$out"
cp "$media/clip-640x480.mp4" "$docs/movie.mp4"
cp "$media/clip-640x480.smi" "$docs/movie.smi"
cp "$media/clip-100s-gop4.mp4" "$docs/long.mp4"

# The program's own text files (utf16: UTF-16LE with a byte order mark; the lines bring their CR LF).
printf '|C:\\Documents|movie.mp4|-1|-1\r\n|C:\\Documents|long.mp4|-1|-1\r\n|_list_idx_|0\r\n|_play_idx_|-1\r\n|_scrl_idx_|0\r\n' |
  utf16 >"$config/Playlist(0).kestu"
printf '|.soft_volume|100\r\n|cam.play_mode|0\r\n|cam.save_mode|0\r\n|player.play_mode|0\r\n|player.skip|10\r\n|player.continue|0\r\n|caption.font_size|2\r\n|caption.font_color|0\r\n' |
  utf16 >"$config/kestuCam.cfg"

# The 640x480 test picture fills x 80..720 in both views: its blue, yellow and green bars at y 100.
picture_in() {
  near "$1" 360 100 0,0,255 && near "$1" 440 100 255,255,0 && near "$1" 520 100 0,255,0
}

# subtitle_in <screenshot> <top> <bottom>: whether the band holds subtitle letters: white strokes with the
# dark grey shadow (37, 37, 37) beside them. Inside x 240..640 the picture has no such grey and little white.
subtitle_in() {
  convert "$1" -crop "400x$(($3 - $2))+240+$2" +repage -depth 8 rgb:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
white = shadow = 0
for i in range(0, len(data), 3):
    r, g, b = data[i], data[i + 1], data[i + 2]
    if r > 230 and g > 230 and b > 230:
        white += 1
    elif max(r, g, b) < 60 and max(r, g, b) - min(r, g, b) < 12 and min(r, g, b) > 20:
        shadow += 1
print("subtitle band: %d white, %d shadow pixels" % (white, shadow), file=sys.stderr)
sys.exit(0 if white > 3000 and shadow > 2000 else 1)'
}

e2e_start "$work/run.log"

e2e_open_play_list
shoot "$out/playback-panel.png"
echo "screenshot: $out/playback-panel.png"
near "$out/playback-panel.png" 738 451 59,62,71 || fail "no Close button on the panel's bottom bar"

# Enter plays the cursor row in the full view; Space pauses it while its first subtitle shows (0.2 s to 3 s).
xdotool key Return
wait_log 'playing C:\Documents\movie.mp4' 10 || fail "Enter did not play the first entry"
sleep 0.8
xdotool key space
sleep 1
shoot "$out/playback-full.png"
echo "screenshot: $out/playback-full.png"
picture_in "$out/playback-full.png" || fail "no picture in the full view"
near "$out/playback-full.png" 20 30 0,0,0 || fail "the title bar shows in the full view"
subtitle_in "$out/playback-full.png" 300 480 || fail "no subtitle in the full view"

# A tap on the picture goes back to the normal view, with the bars around the paused picture and its subtitle.
tap 400 240
sleep 1
shoot "$out/playback-normal.png"
echo "screenshot: $out/playback-normal.png"
picture_in "$out/playback-normal.png" || fail "no picture in the normal view"
subtitle_in "$out/playback-normal.png" 250 407 || fail "no subtitle in the normal view"

# Three steps down from the full volume, then Space lets the entry run to its end; "PLAY ALL" starts the next.
xdotool key Down
xdotool key Down
xdotool key Down
xdotool key space
wait_log 'the file ended' 15 || fail "the first entry did not end"
wait_log 'playing C:\Documents\long.mp4' 5 || fail "the next entry did not start after the end"
grep -q 'the file failed' "$work/run.log" && fail "an entry failed"

# Right skips 10 s ahead, Space pauses; the position then stays put while time passes. The skip lands on the
# key frame the source picks at or before 11..13 s (one every 4 s in this clip): 8 or 12 s.
sleep 1
xdotool key Right
sleep 0.5
xdotool key space
sleep 6
shoot "$out/playback-next-paused.png"
echo "screenshot: $out/playback-next-paused.png"

# The title bar's exit: playback stops, the playing entry keeps its place, the files are written.
tap 769 30
e2e_wait_end
lines=$(iconv -f UTF-16 -t UTF-8 "$config/Playlist(0).kestu" | tr -d '\r')
echo "$lines"
resume() { awk -F'|' -v name="$1" '$3 == name {print $4}' <<<"$lines"; }
[[ $(resume movie.mp4) == -1 ]] || fail "the entry that ended keeps $(resume movie.mp4), not -1"
long=$(resume long.mp4)
[[ -n $long && $long -ge 8 && $long -le 13 ]] || fail "the paused entry kept '$long', not 8..13 s"
# Here-strings, not pipes: grep -q ends at the first match, and under pipefail the writer's broken pipe
# would count as a failure.
grep -qx '|_play_idx_|1' <<<"$lines" || fail "the playing mark is not on the second entry"
settings=$(iconv -f UTF-16 -t UTF-8 "$config/kestuCam.cfg" | tr -d '\r')
grep -qx '|.soft_volume|97' <<<"$settings" || fail "the settings file does not hold volume 97: $settings"
echo "PASS"
