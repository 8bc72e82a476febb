# Sourced by the end-to-end scripts: the tool check, a private folder with its own platform.ini and a copy of
# the program, a virtual 800x480 display, the program's start up to its window and its end, taps, screenshots.
# Sets work (the private folder), app_pid (the running program) and DISPLAY; fail shows the tail of app_log.

work=
display_pid=
app_pid=
app_cmd=()
launched=
shown=
app_log=

fail() {
  echo "FAIL: $*"
  [[ -n $app_log && -f $app_log ]] && { echo "--- program log"; tail -40 "$app_log"; }
  exit 1
}

# A finger's tap at screen x y: a short hold, then time for the program to answer.
tap() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.5
}

# A screenshot of the whole screen.
shoot() {
  import -window root "$1" || fail "no screenshot $1"
}

# e2e_wait_for <pattern> <file>: 0 once the pattern shows up in the file, 1 after 5 s without it.
e2e_wait_for() {
  for _ in $(seq 50); do
    grep -q "$1" "$2" && return 0
    sleep 0.1
  done
  return 1
}

e2e_cleanup() {
  if [[ -n $app_pid ]]; then
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  [[ -n $display_pid ]] && kill "$display_pid" 2>/dev/null
  [[ -n $work ]] && rm -rf "$work"
}

# Ends the script with 77 (skipped) when one of the named tools is missing.
e2e_require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# e2e_prepare <kestuCam> <log channels> [more platform.ini lines]: the private folder and an X display.
e2e_prepare() {
  e2e_folder "$@"
  e2e_display
}

# e2e_folder <kestuCam> <log channels> [more platform.ini lines]: the private folder. The program writes config/
# beside itself, so it runs from a copy there; the skin file it reads at run time, the volume library and the
# camera module go along.
e2e_folder() {
  work=$(mktemp -d /tmp/kestu-e2e-XXXXXX)
  trap e2e_cleanup EXIT
  mkdir -p "$work/bin" "$work/home" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$1" "$work/bin/kestuCam"
  # The program finds the volume library and the camera module beside itself ($ORIGIN), wherever it was built.
  cp "$(dirname "$1")/libVolumeDll.so" "$(dirname "$1")/libkestuCameraIo.so" "$work/bin/"
  cp -r "$(dirname "$1")/res" "$work/bin/res" 2>/dev/null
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
channels = $2
${3:-}
INI
  export KESTU_PLATFORM=$work/platform.ini
  app_cmd=("$work/bin/kestuCam")
}

# A virtual 800x480 X display of its own, as DISPLAY.
e2e_display() {
  # -displayfd lets the server take the first free number itself, so runs side by side never race for one.
  Xvfb -displayfd 3 -screen 0 800x480x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  display_pid=$!
  local n
  for _ in $(seq 100); do
    n=$(cat "$work/display" 2>/dev/null || true)
    [[ -n $n ]] && break
    kill -0 "$display_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.05
  done
  [[ -n $n ]] || fail "no free X display"
  export DISPLAY=:$n
  for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
}

# e2e_start <log file>: starts the program (the copy, or the command in app_cmd) and waits for its window to show.
# Sets launched and shown (the times of the start and of the window showing, in seconds) and app_log.
e2e_start() {
  app_log=$1
  launched=$(date +%s.%N)
  "${app_cmd[@]}" >"$1" 2>&1 &
  app_pid=$!
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^kestu' 2>/dev/null | head -1)
    if [[ -n $window ]]; then
      shown=$(date +%s.%N)
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start: $(tail -40 "$1")"
    sleep 0.2
  done
  fail "no program window appeared"
}

# SIGTERM becomes the main window's close request; the program must end with exit code 0.
e2e_terminate() {
  kill -TERM "$app_pid"
  e2e_wait_end
}

# Waits for the program to end by itself (30 s at most); it must end with exit code 0.
e2e_wait_end() {
  local status=
  for _ in $(seq 150); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"
      status=$?
      break
    fi
    sleep 0.2
  done
  [[ -n $status ]] || fail "the program did not end after the close request"
  app_pid=
  [[ $status -eq 0 ]] || fail "the program exited with $status"
}

# utf16: standard input as the program's own text files are written, UTF-16LE after a byte order mark.
utf16() {
  printf '\xff\xfe'
  iconv -f UTF-8 -t UTF-16LE
}

# near <screenshot> <x> <y> <r,g,b>: whether the pixel is within 40 of that colour in every channel.
near() {
  python3 - "$(e2e_pixel "$1" "$2" "$3")" "$4" <<'PY'
import sys
a = [int(v) for v in sys.argv[1].split(',')]
b = [int(v) for v in sys.argv[2].split(',')]
sys.exit(0 if all(abs(p - q) <= 40 for p, q in zip(a, b)) else 1)
PY
}

# "r,g,b" of the pixel at x y in a screenshot.
e2e_pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:
}

# e2e_preview_in <screenshot>: whether the simulated sensor's picture shows. The 320x240 or 640x480 picture
# fills x 80..720 at full height; its yellow and cyan bars sit at x 200 and x 280 in the upper two thirds.
e2e_preview_in() {
  python3 - "$(e2e_pixel "$1" 200 200)" "$(e2e_pixel "$1" 280 200)" <<'PY'
import sys
y = [int(v) for v in sys.argv[1].split(',')]
c = [int(v) for v in sys.argv[2].split(',')]
ok = y[0] > 180 and y[1] > 180 and y[2] < 80 and c[0] < 80 and c[1] > 180 and c[2] > 180
sys.exit(0 if ok else 1)
PY
}

# e2e_wait_preview <screenshot command...>: polls screenshots into $work/poll.png until the preview shows.
e2e_wait_preview() {
  for _ in $(seq 60); do
    "$@" "$work/poll.png" && e2e_preview_in "$work/poll.png" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    sleep 0.5
  done
  fail "no camera preview (yellow at 200,200: $(e2e_pixel "$work/poll.png" 200 200), cyan at 280,200: $(e2e_pixel "$work/poll.png" 280 200))"
}

# Two taps within the double-tap time and box.
double_tap() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1 mouseup 1
  sleep 0.15
  xdotool mousedown 1 mouseup 1
  sleep 0.5
}

# wait_log <pattern> <seconds>: 0 once the program's log holds the pattern.
wait_log() {
  for _ in $(seq $(($2 * 10))); do
    grep -qF "$1" "$work/run.log" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  return 1
}

# e2e_open_play_list: F8 shows the play list panel; its first row is the cursor row (blue) once the connecting
# notice has gone.
e2e_open_play_list() {
  xdotool key F8
  for _ in $(seq 60); do
    shoot "$work/poll.png"
    near "$work/poll.png" 600 78 45,94,172 && break
    sleep 0.5
  done
  near "$work/poll.png" 600 78 45,94,172 || fail "F8 did not show the play list panel (600,78: $(e2e_pixel "$work/poll.png" 600 78))"
}
