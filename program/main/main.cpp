// kestu Cam: the camera and media program of the handheld PCs.
#include "app/Version.h"
#include "program/startup/AppObjects.h"
#include "program/startup/EntryPoint.h"
#include "platform/host/Host.h"
#include "platform/media/MediaPreparer.h"

#include <cstdio>
#include <cstring>

#include <opencv2/core.hpp>

namespace {

constexpr const char* kUsage =
    "Usage: kestuCam [--help | --version]\n"
    "\n"
    "kestu Cam shows the live camera picture, takes photographs and records clips into\n"
    "Documents/My Kestu/kestuCam, and plays media files with subtitles from six play lists.\n"
    "It runs as one window of 800x480 (or full screen) on X11 or Wayland.\n"
    "\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Settings and play lists live in 'config' beside the program when its folder is writable,\n"
    "otherwise in $XDG_CONFIG_HOME/kestuCam (~/.config/kestuCam). The platform layer reads\n"
    "platform.ini beside the program, or the file named by KESTU_PLATFORM: screen size, full\n"
    "screen ([host] fullscreen = true), camera ([camera] source = device or simulated) and more.\n"
    "SDL_VIDEODRIVER=wayland or x11 picks the display server.\n";

// The two options print and end the run; anything else is refused, since the program takes no arguments.
// Returns -1 when the program is to start.
int HandleArguments(int argc, char** argv) {
  if (argc < 2) return -1;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kestu Cam %s\n", kProgramVersion);
    return 0;
  }
  std::fprintf(stderr, "kestuCam: unknown argument '%s'\nTry 'kestuCam --help'.\n", argv[1]);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (int code = HandleArguments(argc, argv); code >= 0) return code;
  // Settled while the process has one thread: setenv beside a thread reading the environment is unsafe.
  kestu::SetDisplayEnvironment();
  // OpenCV's thread pool, which the camera view's first open sets to one thread, loads two libraries when
  // it starts; started here, that is not at the moment the decoders' libraries below hold the dynamic
  // loader, which the camera's open (and the first screen with it) would wait for.
  cv::setNumThreads(1);
  // The decoders' libraries load on a core of their own from here, while the display is reached and the
  // window built on this one: a file played as soon as the window is up waits for little or none of it.
  kestu::PrepareMediaInBackground();
  // Without a display nothing could be shown: the start ends here, said on standard error, before the
  // single-instance guard exists, so no invisible instance turns the next start away.
  if (!kestu::DisplayAvailable()) {
    kestu::StopMediaPreparation();
    return 1;
  }
  // The process-wide objects exist before the entry point runs and are destroyed in reverse order after it.
  AppObjects objects;
  // The layer's handle of the program module is null.
  return kestuCamMain(objects, nullptr);
}
