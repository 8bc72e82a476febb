// seeds: tests/fuzz/corpus/fuzz_mount_text/*
// The escapes of mount table fields and volume label names: output never longer than the input, and text
// without a backslash comes back as it was.
#include "platform/sys/MountText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string point = kestu::UnescapeMountField(text);
  std::string label = kestu::UnescapeLabelName(text);
  if (point.size() > text.size() || label.size() > text.size()) std::abort();
  if (text.find('\\') == std::string_view::npos && (point != text || label != text)) std::abort();
  return 0;
}
