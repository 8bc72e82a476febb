#!/usr/bin/env bash
# The power goes three seconds after a change, on the real program and the real clock: under Xvfb, F8 shows
# the play list panel, a tap on Remove takes the cursor entry out, and 3 s later the program is killed with
# SIGKILL. Each run starts the program again on what the last one left; the list file must have lost exactly
# one entry per run. Prints the figures. (The suite's short form is test_reliability_power_loss.)
# Usage: tests/reliability/power_loss_real.sh <kestuCam> [runs]
set -uo pipefail

program=$1
runs=${2:-10}

source "${BASH_SOURCE[0]%/*}/../e2e/session.sh"

e2e_require Xvfb xdotool import convert iconv python3
e2e_prepare "$program" app
sed -i 's/^source = simulated$/source = none/' "$work/platform.ini"
config=$work/bin/config
mkdir -p "$config"
entries=200
{
  printf '\xff\xfe'
  for i in $(seq 1000 $((999 + entries))); do printf '|C:\\Documents|song %d.mp3|-1|-1\r\n' "$i"; done |
    iconv -f UTF-8 -t UTF-16LE
  printf '|_list_idx_|0\r\n|_play_idx_|-1\r\n|_scrl_idx_|0\r\n' | iconv -f UTF-8 -t UTF-16LE
} >"$config/Playlist(0).kestu"

stored() { iconv -f UTF-16 -t UTF-8 <"$config/Playlist(0).kestu" | grep -c '^|C:'; }

# The panel is up once its cursor row (the first, blue) shows.
panel_shown() {
  shoot "$work/poll.png"
  python3 - "$(e2e_pixel "$work/poll.png" 600 78)" <<'PY'
import sys
p = [int(v) for v in sys.argv[1].split(',')]
sys.exit(0 if all(abs(a - b) <= 40 for a, b in zip(p, (45, 94, 172))) else 1)
PY
}

kept=0
for run in $(seq "$runs"); do
  e2e_start "$work/run-$run.log"
  xdotool key F8
  for _ in $(seq 60); do
    panel_shown && break
    sleep 0.5
  done
  panel_shown || fail "run $run: F8 did not show the play list panel"
  # Remove, on the panel's bottom bar (the panel spans y 60..480 of the screen without a camera).
  tap 595 452
  sleep 3
  kill -KILL "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=
  expected=$((entries - run))
  found=$(stored)
  if [[ $found -eq $expected ]]; then
    kept=$((kept + 1))
  else
    echo "run $run: the list file holds $found entries, not $expected"
    entries=$((found + run))
  fi
done
echo "power loss, real program: runs $runs, removals kept $kept"
[[ $kept -eq $runs ]] || exit 1
