// seeds: tests/fuzz/corpus/fuzz_platform_ini/*
// platform.ini as the layer reads it: any text gives a table, and the values the layer needs within limits stay
// within them.
#include "platform/base/PlatformConfig.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = [] {
    char name[] = "/tmp/kestu-fuzz-ini-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    setenv("KESTU_PLATFORM", name, 1);
    static std::string removeAtExit = name;
    std::atexit([] { std::remove(removeAtExit.c_str()); });
    return std::string(name);
  }();
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  kestu::PlatformConfigReload();
  long width = kestu::PlatformConfigIntInRange("screen", "width", 800, 1, 16384);
  if (width < 1 || width > 16384) std::abort();
  kestu::PlatformConfigInt("screen", "dpi", 96);
  kestu::PlatformConfigBool("host", "fullscreen", false);
  kestu::PlatformConfigString("drives", "mount_table", "/proc/self/mountinfo");
  kestu::PlatformConfigString("device", "model");
  return 0;
}
