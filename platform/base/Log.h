#pragma once
// One small logging helper with a channel per module, off by default.
// Channels are switched on by [log] channels=a,b in platform.ini or by KESTU_LOG=a,b ("all" for every one).
// Diagnostic lines the program would otherwise send to a debugger go here.

#include "platform/base/Types.h"

namespace kestu {

bool LogEnabled(const char* channel);
void LogPrint(const char* channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogWide(const char* channel, const WCHAR* text);
// Replaces the channels the configuration switched on ("a,b", "all" or empty), for tools and tests.
void SetLogChannels(const char* list);

}  // namespace kestu

#define KLOG(channel, ...)                                                   \
  do {                                                                       \
    if (::kestu::LogEnabled(channel)) ::kestu::LogPrint(channel, __VA_ARGS__); \
  } while (0)
