#include "platform/base/Log.h"

#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kestu {
namespace {

std::once_flag g_once;
std::mutex g_lock;       // guards g_channels
std::string g_channels;  // ",a,b," or "all"

void UseChannels(const std::string& list) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_channels = list == "all" ? "all" : "," + list + ",";
}

void LoadChannels() {
  std::string list = PlatformConfigString("log", "channels");
  if (const char* env = std::getenv("KESTU_LOG"); env && *env) list = env;
  UseChannels(list);
}

}  // namespace

bool LogEnabled(const char* channel) {
  std::call_once(g_once, LoadChannels);
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_channels == "all") return true;
  return g_channels.find(std::string(",") + channel + ",") != std::string::npos;
}

void SetLogChannels(const char* list) {
  std::call_once(g_once, LoadChannels);
  UseChannels(list ? list : "");
}

// Does not test the channel itself; KLOG does that first. Text beyond 2047 bytes is cut.
void LogPrint(const char* channel, const char* format, ...) {
  char buf[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  std::fprintf(stderr, "[%s] %s\n", channel, buf);
}

void LogWide(const char* channel, const WCHAR* text) {
  if (!LogEnabled(channel)) return;
  std::fprintf(stderr, "[%s] %s\n", channel, WideToUtf8(text ? std::u16string_view(text) : u"").c_str());
}

}  // namespace kestu
