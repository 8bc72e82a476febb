#!/usr/bin/env bash
# The display server dies under the running program (camera preview on, a play list in its folder): the program
# must end by itself through its close path, with exit code 0, its settings and user-list index written and the
# play list kept, and not stay behind spinning on the dead connection. Prints how long the end took.
# Usage: display_loss.sh <kestuCam> <golden kestuCam.cfg>
set -uo pipefail

program=$1
golden=$2

source "${BASH_SOURCE[0]%/*}/session.sh"

e2e_require Xvfb xdotool import convert iconv python3
e2e_prepare "$program" app,host
config=$work/bin/config
mkdir -p "$config"
list='|C:\Documents|a.mp4|-1|-1\r\n|C:\Documents|b.mp4|-1|-1\r\n|_list_idx_|0\r\n|_play_idx_|-1\r\n|_scrl_idx_|0\r\n'
{ printf '\xff\xfe'; printf "$list" | iconv -f UTF-8 -t UTF-16LE; } >"$config/Playlist(0).kestu"
cp "$config/Playlist(0).kestu" "$work/list.before"

e2e_start "$work/run.log"
e2e_wait_preview shoot

kill -KILL "$display_pid"
wait "$display_pid" 2>/dev/null
display_pid=
lost=$(date +%s.%N)
e2e_wait_end
echo "display lost: the program ended after $(python3 -c "print(f'{$(date +%s.%N) - $lost:.2f}')") s"
grep -q 'shutdown' "$work/run.log" || fail "the end did not go through the shutdown"
cmp "$config/kestuCam.cfg" "$golden" || fail "settings file missing or different from $golden"
[[ -s $config/Userlist.kestu ]] || fail "the user-list index was not written"
cmp "$config/Playlist(0).kestu" "$work/list.before" || fail "the play list changed"
echo "PASS"
