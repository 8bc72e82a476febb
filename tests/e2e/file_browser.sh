#!/usr/bin/env bash
# The file browser in the real program under Xvfb: F8 opens the play list panel, its Add opens the browser,
# the tree is walked into folders with Korean names, a folder and a file are marked and added (the play list
# holds the folder's file and the marked file, in name order), then a double tap on a file plays it. The play
# list file written at the close holds every entry, the playing mark on the tapped file and its position.
# Usage: file_browser.sh <kestuCam> <media fixture folder> <output folder for the screenshots>
set -uo pipefail

program=$1
media=$2
out=$3

source "${BASH_SOURCE[0]%/*}/session.sh"

e2e_require Xvfb xdotool import convert iconv
e2e_prepare "$program" app
# No camera: nothing but the play list decides what the movie frame shows.
sed -i 's/^source = simulated$/source = none/' "$work/platform.ini"
docs=$work/home/Documents
mkdir -p "$docs/음악 모음/겨울" "$docs/영상" "$out"
cp "$media/tone.mp3" "$docs/음악 모음/겨울/"
cp "$media/tone.wav" "$docs/음악 모음/봄.wav"
cp "$media/clip-100s-gop4.mp4" "$docs/영상/클립.mp4"
cp "$media/clip-640x480.mp4" "$docs/영상/"

# Screen places (the panels lie at y 60..480): the tree's rows and the list's rows are 36 pixels high from
# y 60; the tree's text from x 72 + 24 per level, the list's tick boxes at x 332..348, its text from x 384.
row_y() { echo $((60 + 36 * $1 + 18)); }
add=(656 452)

# Whether the connecting notice's white words show in the middle of the screen.
notice_shown() {
  shoot "$work/poll.png"
  local bright
  bright=$(convert "$work/poll.png" -crop 320x24+240+228 +repage -colorspace gray -format '%[fx:maxima.r]' info:)
  python3 -c "import sys; sys.exit(0 if float('$bright') > 0.5 else 1)"
}

e2e_start "$work/run.log"
# Without a camera the connecting notice covers the panels (it is owned above them) until the camera's open
# attempts end, 11 s or more after the start: wait for it to come and go.
for _ in $(seq 80); do notice_shown && break; sleep 0.5; done
for _ in $(seq 80); do notice_shown || break; sleep 0.5; done
notice_shown && fail "the connecting notice stayed"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start"
xdotool key F8
sleep 1.5
shoot "$out/browser-playlist-empty.png"
tap "${add[@]}"
sleep 1
shoot "$out/browser-root.png"
# The root view's tree: the desktop (row 0), documents (row 1). Open documents by its expander, then select
# "음악 모음" (row 3: "영상" sorts before it).
tap 45 "$(row_y 1)"
tap 200 "$(row_y 3)"
# The list: "겨울" (a folder), then "봄.wav": mark both, add.
tap 340 "$(row_y 0)"
tap 340 "$(row_y 1)"
shoot "$out/browser-marked.png"
tap "${add[@]}"
sleep 1
shoot "$out/browser-added.png"
# Back to the browser, into "영상" (row 2), double tap "클립.mp4" (after clip-640x480.mp4).
tap "${add[@]}"
tap 200 "$(row_y 2)"
sleep 1
shoot "$out/browser-korean.png"
echo "screenshot: $out/browser-korean.png"
double_tap 600 "$(row_y 1)"
sleep 6
shoot "$out/browser-playing.png"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while playing"

e2e_terminate
list=$work/bin/config/Playlist\(0\).kestu
[[ -f $list ]] || fail "no play list file after the close"
lines=$(iconv -f UTF-16 -t UTF-8 "$list" | tr -d '\r')
echo "$lines"
expected="|C:\\Documents\\음악 모음\\겨울|tone.mp3|
|C:\\Documents\\음악 모음|봄.wav|
|C:\\Documents\\영상|clip-640x480.mp4|
|C:\\Documents\\영상|클립.mp4|"
got=$(echo "$lines" | grep -v '^|_' | cut -d'|' -f1-3 | sed 's/$/|/')
[[ $got == "$expected" ]] || fail "the play list holds
$got
instead of
$expected"
echo "$lines" | grep -qx '|_play_idx_|3' || fail "the playing mark is not on the tapped file"
resume=$(echo "$lines" | awk -F'|' '$3 == "클립.mp4" {print $4}')
[[ -n $resume && $resume -ge 2 ]] || fail "the tapped file did not play (position '$resume')"
echo "PASS"
