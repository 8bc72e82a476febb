#!/usr/bin/env bash
# The Debian package as a user gets it: packed from the build, lintian without errors, the desktop entry
# and metainfo valid, unpacked under a root of its own, --help and --version, then the installed program
# started as an ordinary user (not the owner of its folder) under Xvfb with the simulated camera; closed by
# SIGTERM, it must leave its settings in the user's XDG configuration folder, the registry store in the XDG
# data folder, and nothing in its own folder.
# With --system (as root, by hand) the package is installed into the machine with apt instead, the
# program started as /usr/bin/kestuCam, and the package removed again at the end.
# Usage: installed_package.sh [--system] <build folder> <output folder>
set -uo pipefail

system=0
if [[ ${1:-} == --system ]]; then
  system=1
  shift
fi
build=$1
out=$2

source "${BASH_SOURCE[0]%/*}/session.sh"

fail() {
  echo "FAIL: $*"
  [[ -f $work/app.log ]] && { echo "--- program log"; tail -40 "$work/app.log"; }
  exit 1
}

e2e_require cpack dpkg-deb lintian desktop-file-validate appstreamcli setpriv Xvfb xdotool import convert python3
work=$(mktemp -d /tmp/kestu-package-XXXXXX)
trap e2e_cleanup EXIT
chmod 755 "$work"
mkdir -p "$out"

(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/deb/kestu-cam_*.deb 2>/dev/null | head -1)
[[ -n $deb ]] || fail "no package was made"
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "Depends does not name the SDL library: $(dpkg-deb -f "$deb" Depends)"
# The camera module lies beside the program, and its OpenCV libraries are among the dependencies.
dpkg-deb -c "$deb" >"$work/contents" || fail "the package cannot be listed"
grep -q '/kestu-cam/libkestuCameraIo.so$' "$work/contents" || fail "the camera module is not beside the program"
dpkg-deb -f "$deb" Depends | grep -q 'libopencv-videoio' || fail "Depends does not name OpenCV's videoio library"

# lintian exits non-zero on errors; warnings are shown but allowed.
lintian --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian.log"
[[ ${PIPESTATUS[0]} -eq 0 ]] || fail "lintian reports errors"
grep -q '^E:' "$work/lintian.log" && fail "lintian reports errors"

if [[ $system -eq 1 ]]; then
  dpkg-query -W kestu-cam >/dev/null 2>&1 && fail "kestu-cam is installed already; remove it first"
  root=
  remove_package() {
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kestu-cam >/dev/null 2>&1
    e2e_cleanup
  }
  trap remove_package EXIT
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }
  echo "installed: $(dpkg-query -W kestu-cam)"
else
  root=$work/root
  dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
fi
desktop-file-validate "$root"/usr/share/applications/org.kestu.kestucam.desktop || fail "desktop entry is not valid"
appstreamcli validate --no-net "$root"/usr/share/metainfo/org.kestu.kestucam.metainfo.xml || fail "metainfo is not valid"
for size in 48 64 128 256; do
  [[ -f $root/usr/share/icons/hicolor/${size}x${size}/apps/org.kestu.kestucam.png ]] || fail "no ${size}px icon"
done

program=$root/usr/bin/kestuCam
[[ -L $program && -x $program ]] || fail "usr/bin/kestuCam is not a link to the program"
"$program" --version | grep -qE '^kestu Cam [0-9]+\.[0-9]+' || fail "--version: $("$program" --version 2>&1)"
"$program" --help | grep -q '^Usage: kestuCam' || fail "--help: $("$program" --help 2>&1)"
"$program" --bogus >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "an unknown argument is not refused"

# An ordinary user with a home of its own and no platform.ini but the camera's: every folder comes from the
# environment, as on a desktop.
user=65534
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
chown "$user:$user" "$home" "$work/runtime"
cat >"$work/platform.ini" <<INI
[camera]
source = simulated
[devices]
volume = simulated
[log]
channels = app,camera
INI
chmod 644 "$work/platform.ini"
e2e_display
program_folder=$(dirname "$(readlink -f "$program")")
before=$(find "$program_folder" -newer "$deb" -type f | wc -l)
app_cmd=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY"
         KESTU_PLATFORM="$work/platform.ini" setpriv --reuid="$user" --regid="$user" --clear-groups "$program")
e2e_start "$work/app.log"
e2e_wait_preview import -window root
e2e_wait_for "camera module .*/kestu-cam/libkestuCameraIo.so loaded" "$work/app.log" || fail "the camera module was not loaded"
cp "$work/poll.png" "$out/installed-preview.png"
echo "screenshot: $out/installed-preview.png"
e2e_terminate

[[ -s $home/.config/kestuCam/kestuCam.cfg ]] || fail "no settings in ~/.config/kestuCam: $(find "$home" | head -20)"
ls "$home"/.local/share/kestu/registry/*.reg >/dev/null 2>&1 || fail "no registry store in ~/.local/share/kestu"
after=$(find "$program_folder" -newer "$deb" -type f | wc -l)
[[ $after -eq $before ]] || fail "the program wrote into its own folder: $(find "$program_folder" -newer "$deb" -type f)"
echo "program folder: $program_folder, nothing written there"
echo "settings: ~/.config/kestuCam/kestuCam.cfg; registry: ~/.local/share/kestu/registry"
echo "PASS"
