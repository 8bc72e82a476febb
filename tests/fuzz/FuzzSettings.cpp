// seeds: tests/data/app/*.cfg
// The settings file as the program reads it at start: whatever it holds, the fields that index tables stay
// inside them.
#include "app/AppSettings.h"
#include "foundation/FoundationGlobals.h"
#include "platform/base/WideText.h"
#include "platform/sys/Files.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path = fuzz::WriteInput(data, size, "cfg");
  // The program folder is C:\, so its settings file is C:\config\kestuCam.cfg.
  kestu::WideCopy(g_appFolder, MAX_PATH, u"C:");
  CreateDirectory(u"C:\\config", nullptr);
  MoveFileEx(path.c_str(), u"C:\\config\\kestuCam.cfg", MOVEFILE_REPLACE_EXISTING);
  AppSettings settings;
  settings.Load(100);
  if (settings.GetCameraResolution() < 0 || settings.GetCameraResolution() > 2) std::abort();
  if (settings.GetSubtitleColor() < 0 || settings.GetSubtitleColor() >= kColorCount) std::abort();
  settings.GetSubtitleColorName();
  settings.GetPlayModeName();
  settings.GetSkipStepText();
  settings.GetSubtitleSizeText();
  return 0;
}
