#!/usr/bin/env bash
# One file of each kind of the format matrix in one play list, played by the real program under Xvfb in
# "PLAY ALL": Enter starts the first entry, each entry plays its first seconds, Right skips towards its end,
# and the entry's own end starts the next. No entry may fail. A song shows the music picture with its name,
# and the phone clip shot upright shows upright (screenshots of both).
# Usage: format_matrix.sh <kestuCam> <matrix folder with matrix.tsv> <output folder for the screenshots>
set -uo pipefail

program=$1
matrix=$2
out=$3

source "${BASH_SOURCE[0]%/*}/session.sh"

e2e_require Xvfb xdotool import convert iconv python3
[[ -f $matrix/matrix.tsv ]] || { echo "SKIP: no format matrix in $matrix (the build makes it with ffmpeg)"; exit 77; }
e2e_prepare "$program" app,movie
# No camera, so that nothing but the play list decides what the movie frame shows.
sed -i 's/^source = simulated$/source = none/' "$work/platform.ini"
docs=$work/home/Documents/Matrix
config=$work/bin/config
mkdir -p "$docs" "$config" "$out"


# The endings the media library lists, from its type table: a file of another kind never reaches a play list.
endings=" $(grep -o 'u"[A-Z0-9.]*"' "${BASH_SOURCE[0]%/*}/../../library/MediaTypes.cpp" | tr -d 'u"' | tr '\n' ' ') "

# matrix.tsv: name, length in seconds, whether the file has a picture.
names=()
lengths=()
pictures=()
while IFS=$'\t' read -r name length picture; do
  [[ -n $name ]] || continue
  ending=${name##*.}
  if [[ $endings != *" ${ending^^} "* ]]; then
    echo "left out: $name (the library lists no .$ending files)"
    continue
  fi
  cp "$matrix/$name" "$docs/$name"
  names+=("$name")
  lengths+=("$length")
  pictures+=("$picture")
done <"$matrix/matrix.tsv"
[[ ${#names[@]} -gt 0 ]] || fail "the matrix lists no file"

# The program's own text files (utf16: UTF-16LE with a byte order mark; the lines bring their CR LF).
{
  for name in "${names[@]}"; do printf '|C:\\Documents\\Matrix|%s|-1|-1\r\n' "$name"; done
  printf '|_list_idx_|0\r\n|_play_idx_|-1\r\n|_scrl_idx_|0\r\n'
} | utf16 >"$config/Playlist(0).kestu"
skip=12
printf '|.soft_volume|50\r\n|cam.play_mode|0\r\n|cam.save_mode|0\r\n|player.play_mode|0\r\n|player.skip|%d\r\n|player.continue|0\r\n|caption.font_size|2\r\n|caption.font_color|0\r\n' "$skip" |
  utf16 >"$config/kestuCam.cfg"

# count_log <text>: lines of the program's log that hold the text.
count_log() { grep -cF "$1" "$work/run.log"; }

# wait_count <text> <count> <seconds>: 0 once the log holds the text on that many lines.
wait_count() {
  for _ in $(seq $(($3 * 10))); do
    [[ $(count_log "$1") -ge $2 ]] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  return 1
}

# music_picture_in <screenshot>: the full view shows the music picture as it is drawn (the disc, its label,
# the level bars) and, below the bars, the name in white.
music_picture_in() {
  local picture=$work/bin/res/bg_music.bmp x y
  for xy in "400 240" "400 160" "300 240" "330 400" "100 100" "700 380"; do
    read -r x y <<<"$xy"
    near "$1" "$x" "$y" "$(e2e_pixel "$picture" "$x" "$y")" || {
      echo "music picture: $x,$y is $(e2e_pixel "$1" "$x" "$y"), the picture's $(e2e_pixel "$picture" "$x" "$y")"
      return 1
    }
  done
  convert "$1" -crop "752x32+24+414" +repage -depth 8 rgb:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
white = sum(1 for i in range(0, len(data), 3) if min(data[i], data[i + 1], data[i + 2]) > 230)
print("name band: %d white pixels" % white, file=sys.stderr)
sys.exit(0 if white > 150 else 1)'
}

# upright_in <screenshot>: a portrait picture fitted to the 800 x 480 full view is pillarboxed: black at both
# sides, the picture in the middle third.
upright_in() {
  near "$1" 100 240 0,0,0 && near "$1" 700 240 0,0,0 && ! near "$1" 400 240 0,0,0
}

e2e_start "$work/run.log"

e2e_open_play_list

# Enter plays the first entry in the full view; every later entry starts on the end of the one before.
xdotool key Return
music_shot=
for i in "${!names[@]}"; do
  name=${names[$i]}
  wait_count "playing C:\\Documents\\Matrix\\$name" 1 15 || fail "$name did not start"
  echo "playing $name (${lengths[$i]} s, picture ${pictures[$i]})"
  # Past the player's first-second rule, and long enough for the first pictures and sound.
  sleep 1.5
  if [[ ${pictures[$i]} == 0 && -z $music_shot ]]; then
    music_shot=$out/matrix-music-picture.png
    shoot "$music_shot"
    echo "screenshot: $music_shot"
    music_picture_in "$music_shot" || fail "$name does not show the music picture with its name"
  fi
  if [[ $name == *rotate90* ]]; then
    shoot "$out/matrix-rotated-clip.png"
    echo "screenshot: $out/matrix-rotated-clip.png"
    upright_in "$out/matrix-rotated-clip.png" || fail "$name does not show upright"
  fi
  # Skips of the set step towards the end, until less than a second is left (a skip past the end stops at
  # the end); the rest plays out.
  for _ in $(seq $(((${lengths[$i]} - 3 + skip - 1) / skip))); do
    xdotool key Right
    sleep 0.5
  done
  wait_count "the file " $((i + 1)) $((${lengths[$i]} + 10)) || fail "$name did not end"
  if grep -qF 'the file failed' "$work/run.log"; then
    fail "$name failed: $(grep -E 'GStreamer|error' "$work/run.log" | tail -5)"
  fi
done

e2e_terminate
echo "played ${#names[@]} files, none failed"
echo "PASS"
