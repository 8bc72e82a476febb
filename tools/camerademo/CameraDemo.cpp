// camerademo [folder] [frames]: opens camera index 0 as platform.ini says (the simulated sensor when the file
// names no camera source), saves one photograph per resolution and records a clip of the given number of
// frames at 640x480 into the folder (default: the current folder), then prints what the clip's headers say.
// For looking at the test picture and checking a real camera by hand.
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/camera/AviHeader.h"
#include "platform/camera/AviWriter.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/PhotoFile.h"
#include "platform/sys/Drives.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string folder = std::filesystem::absolute(argc > 1 ? argv[1] : ".").lexically_normal().string();
  int frames = argc > 2 ? std::atoi(argv[2]) : 36;
  if (kestu::PlatformConfigString("camera", "source").empty())
    kestu::PlatformConfigOverride("camera", "source", "simulated");
  std::optional<std::u16string> windowsFolder = kestu::LinuxToWindowsPath(folder);
  if (!windowsFolder) {
    std::fprintf(stderr, "%s is on no drive (C: is the home folder)\n", folder.c_str());
    return 2;
  }
  if (windowsFolder->back() != u'\\') *windowsFolder += u'\\';
  std::unique_ptr<kestu::CameraSource> camera = kestu::OpenCamera(0);
  if (!camera) {
    std::fprintf(stderr, "camera index 0 did not open\n");
    return 1;
  }
  const int sizes[][2] = {{320, 240}, {640, 480}, {1280, 1024}};
  cv::Mat frame;
  for (const auto& size : sizes) {
    camera->set(kestu::kCapPropFrameWidth, size[0]);
    camera->set(kestu::kCapPropFrameHeight, size[1]);
    int width = static_cast<int>(camera->get(kestu::kCapPropFrameWidth));
    int height = static_cast<int>(camera->get(kestu::kCapPropFrameHeight));
    if (width != size[0] || height != size[1]) {
      std::printf("%dx%d refused (camera stays at %dx%d)\n", size[0], size[1], width, height);
      continue;
    }
    if (!camera->grab() || !camera->retrieve(frame)) {
      std::printf("%dx%d: no frame\n", width, height);
      continue;
    }
    std::string digits = std::to_string(width);
    std::u16string name = *windowsFolder + u"photo-" + std::u16string(digits.begin(), digits.end()) + u".jpg";
    std::printf("%dx%d photo %s\n", width, height, kestu::WriteJpeg(name.c_str(), frame) ? "written" : "FAILED");
  }

  camera->set(kestu::kCapPropFrameWidth, 640);
  camera->set(kestu::kCapPropFrameHeight, 480);
  std::u16string clip = *windowsFolder + u"clip.avi";
  std::unique_ptr<kestu::AviWriter> writer =
      kestu::OpenAviWriter(clip.c_str(), kestu::FourCC('x', 'v', 'i', 'd'), 12.0, cv::Size(640, 480));
  if (!writer) {
    std::fprintf(stderr, "the video writer was refused\n");
    return 1;
  }
  int written = 0;
  for (int i = 0; i < frames; ++i) {
    Sleep(83);  // a twelfth of a second on the layer clock between frames
    if (camera->grab() && camera->retrieve(frame) && writer->write(frame)) ++written;
  }
  writer->release();
  std::optional<kestu::AviVideoInfo> info = kestu::ReadAviVideoInfo(writer->path());
  if (!info) {
    std::fprintf(stderr, "%s has no readable video header\n", writer->path().c_str());
    return 1;
  }
  std::printf("clip %s: %d frames written; headers: %s/%s, %u/%u fps, %u frames, %ux%u\n", writer->path().c_str(),
              written, info->handler, info->compression, info->rate, info->scale, info->length, info->width,
              info->height);
  return 0;
}
