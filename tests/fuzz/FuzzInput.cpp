#include "tests/fuzz/FuzzInput.h"

#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

namespace {

// The layer's folders inside a fresh temporary folder, removed when the process ends.
const std::string& Home() {
  static const std::string home = [] {
    // Memory-backed when possible: every input is written once per run.
    char pattern[] = "/dev/shm/kestu-fuzz-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm")) std::snprintf(pattern, sizeof pattern, "/tmp/kestu-fuzz-XXXXXX");
    std::string root = mkdtemp(pattern) ? pattern : "/tmp";
    for (const char* sub : {"home", "data", "runtime"}) std::filesystem::create_directories(root + "/" + sub);
    kestu::PlatformConfigOverride("paths", "home", root + "/home");
    kestu::PlatformConfigOverride("paths", "data", root + "/data");
    kestu::PlatformConfigOverride("paths", "runtime", root + "/runtime");
    kestu::PlatformConfigOverride("drives", "mounts", "false");  // only C: is needed; no mount-table scans
    kestu::ClockUseManual();
    static std::string removeAtExit = root;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    return root + "/home";
  }();
  return home;
}

}  // namespace

std::u16string WriteInput(const uint8_t* data, size_t size, const char* ext) {
  std::string name = std::string("fuzz-input.") + ext;
  std::FILE* file = std::fopen((Home() + "/" + name).c_str(), "wb");
  if (file) {
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return u"C:\\" + std::u16string(name.begin(), name.end());
}

}  // namespace fuzz
