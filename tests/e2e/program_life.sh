#!/usr/bin/env bash
# The program's life under Xvfb: it starts and shows its window, a second start exits with 16 and restores
# the first, a termination request closes it with exit code 0 and the settings file written byte for byte.
# Usage: program_life.sh <kestuCam> <golden kestuCam.cfg> <output folder for the screenshot>
set -uo pipefail

program=$1
golden=$2
out=$3

source "${BASH_SOURCE[0]%/*}/session.sh"

fail() {
  echo "FAIL: $*"
  [[ -f $work/first.log ]] && { echo "--- program log"; tail -40 "$work/first.log"; }
  exit 1
}

e2e_require Xvfb xdotool import
e2e_prepare "$program" app
e2e_start "$work/first.log"
sleep 1
mkdir -p "$out"
import -window root "$out/program-start.png" || fail "no screenshot"
echo "screenshot: $out/program-start.png"

# A second start hands over to the first and ends with 16; the first gets the restore request.
timeout 30 "$work/bin/kestuCam" >"$work/second.log" 2>&1
second=$?
[[ $second -eq 16 ]] || fail "the second start exited with $second, not 16"
kill -0 "$app_pid" 2>/dev/null || fail "the first instance ended when the second started"
restored=
for _ in $(seq 50); do
  if grep -q 'restore requested' "$work/first.log"; then
    restored=1
    break
  fi
  sleep 0.1
done
[[ -n $restored ]] || fail "the running window got no restore request"
xdotool search --onlyvisible --name '^kestu' >/dev/null 2>&1 || fail "the running window is not visible"
[[ $(xdotool search --name '^kestu' | wc -l) -eq 1 ]] || fail "more than one program window"

# SIGTERM becomes the main window's close request.
e2e_terminate
grep -q 'shutdown' "$work/first.log" || fail "the close request did not reach the shutdown"
cmp "$work/bin/config/kestuCam.cfg" "$golden" || fail "settings file differs from $golden"
echo "PASS"
