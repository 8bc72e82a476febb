#!/usr/bin/env bash
# The program's life under Xvfb: it starts and shows its window, the title bar's minimise button minimises it,
# a second start exits with 16 and restores the first, and the title bar's exit button ends it with exit code
# 0 and the settings file written byte for byte.
# Usage: program_life.sh <kestuCam> <golden kestuCam.cfg> <output folder for the screenshot>
set -uo pipefail

program=$1
golden=$2
out=$3

source "${BASH_SOURCE[0]%/*}/session.sh"

e2e_require Xvfb xdotool import
e2e_prepare "$program" app
e2e_start "$work/first.log"
sleep 1
mkdir -p "$out"
shoot "$out/program-start.png"
echo "screenshot: $out/program-start.png"

# The title bar's buttons: minimise at x 691..739, exit at x 745..793, both y 6..54.
tap 715 30
e2e_wait_for 'minimised' "$work/first.log" || fail "the minimise button did not minimise the window"
echo "minimise: the window is minimised"

# A second start hands over to the first and ends with 16; the first gets the restore request.
timeout 30 "$work/bin/kestuCam" >"$work/second.log" 2>&1
second=$?
[[ $second -eq 16 ]] || fail "the second start exited with $second, not 16"
kill -0 "$app_pid" 2>/dev/null || fail "the first instance ended when the second started"
e2e_wait_for 'restore requested' "$work/first.log" || fail "the running window got no restore request"
xdotool search --onlyvisible --name '^kestu' >/dev/null 2>&1 || fail "the running window is not visible"
[[ $(xdotool search --name '^kestu' | wc -l) -eq 1 ]] || fail "more than one program window"

# The exit button ends the program by itself: no close request, exit code 0.
sleep 1
tap 769 30
e2e_wait_end
grep -q 'exit button' "$work/first.log" || fail "the exit button was not pressed"
grep -q 'shutdown' "$work/first.log" || fail "the exit did not reach the shutdown"
grep -q 'close request' "$work/first.log" && fail "the exit went through a close request"
echo "exit: exit code 0"
cmp "$work/bin/config/kestuCam.cfg" "$golden" || fail "settings file differs from $golden"
echo "PASS"
