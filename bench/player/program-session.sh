# Sourced by the scripted playback benchmarks, over the end-to-end tests' session: a private Xvfb
# (800x480x24) and folder with the program and its platform.ini (SDL host, no camera, clocked null sound,
# the movie and media log channels), the clip (the 640x480 fixture unless the caller set clip and
# clip_seconds) in C:\Videos and "PLAY ALL"; starting the program with a play list and showing its panel.
# Sets work, xvfb_pid, app_pid; needs here (the source tree) and build.

source "$here/tests/e2e/session.sh"
e2e_require Xvfb xdotool import convert iconv
[[ -x $build/bin/kestuCam ]] || { echo "no $build/bin/kestuCam"; exit 1; }

clip=${clip:-$here/tests/data/media/clip-640x480.mp4}
clip_seconds=${clip_seconds:-4}
clip_name=$(basename "$clip")
e2e_prepare "$build/bin/kestuCam" movie,media $'[media]\naudio = null'
sed -i 's/^source = simulated$/source = none/' "$work/platform.ini"
xvfb_pid=$display_pid
# The fresh copy is written out, so its pages are clean as an installed program's are: the program hands back
# the pages of its decoded skin data, which the system cannot do for pages still waiting to be written.
sync "$work/bin/kestuCam"
mkdir -p "$work/bin/config" "$work/home/Videos"
cp "$clip" "$work/home/Videos/"

# CPU milliseconds of a process so far (all its threads, live and ended), from /proc (10 ms ticks).
cpu_ms() { awk '{print ($14 + $15) * 10}' "/proc/$1/stat" 2>/dev/null || echo 0; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# The program's own text files: UTF-16LE with a byte order mark, CR LF.
utf16() { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; }
printf '|.soft_volume|100\r\n|cam.play_mode|0\r\n|cam.save_mode|0\r\n|player.play_mode|0\r\n|player.skip|10\r\n|player.continue|0\r\n|caption.font_size|2\r\n|caption.font_color|0\r\n' |
  utf16 >"$work/bin/config/kestuCam.cfg"

# wait_log <pattern> <count> <seconds>: 0 once the program's log holds the pattern count times.
wait_log() {
  for _ in $(seq $(($3 * 20))); do
    [[ $(grep -cF "$1" "$work/run.log") -ge $2 ]] && return 0
    sleep 0.05
  done
  return 1
}

# start_with_panel <entries>: the program with a play list of the fixture <entries> times, its panel shown
# (F8, once the connecting notice has gone: the cursor row is blue). Each log line gets the time it came.
start_with_panel() {
  local lines= i
  for i in $(seq "$1"); do lines+="|C:\\\\Videos|$clip_name|-1|-1\\r\\n"; done
  printf "${lines}|_list_idx_|0\r\n|_play_idx_|-1\r\n|_scrl_idx_|0\r\n" | utf16 >"$work/bin/config/Playlist(0).kestu"
  "$work/bin/kestuCam" > >(while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$work/run.log") 2>&1 &
  app_pid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^kestu' >/dev/null 2>&1 && break
    sleep 0.2
  done
  xdotool key F8
  for _ in $(seq 60); do
    import -window root "$work/poll.png"
    [[ $(convert "$work/poll.png" -crop 1x1+600+78 +repage -format '%[fx:int(255*b)]' info:) -gt 140 ]] && break
    sleep 0.5
  done
  sleep 1
}

stop_program() {
  kill -TERM "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=
}
