# Sourced by the end-to-end scripts: the tool check, a private folder with its own platform.ini and a copy of
# the program, a virtual 800x480 display, the program's start up to its window and its end on SIGTERM.
# Sets work (the private folder), app_pid (the running program) and DISPLAY; the caller defines fail.

work=
xvfb_pid=
app_pid=

e2e_cleanup() {
  if [[ -n $app_pid ]]; then
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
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

# e2e_prepare <kestuCam> <log channels>: the private folder and the display. The program writes config/
# beside itself, so it runs from a copy there; the skin file it reads at run time goes along.
e2e_prepare() {
  work=$(mktemp -d /tmp/kestu-e2e-XXXXXX)
  trap e2e_cleanup EXIT
  mkdir -p "$work/bin" "$work/home" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$1" "$work/bin/kestuCam"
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
INI
  export KESTU_PLATFORM=$work/platform.ini

  local display= n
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
}

# e2e_start <log file>: starts the copy and waits for its window to show.
e2e_start() {
  "$work/bin/kestuCam" >"$1" 2>&1 &
  app_pid=$!
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^kestu' 2>/dev/null | head -1)
    [[ -n $window ]] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start: $(tail -40 "$1")"
    sleep 0.2
  done
  fail "no program window appeared"
}

# SIGTERM becomes the main window's close request; the program must end with exit code 0.
e2e_terminate() {
  kill -TERM "$app_pid"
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
