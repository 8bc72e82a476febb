// seeds: tests/fuzz/corpus/fuzz_registry/*
// The registry store's text after its header line, sealed with a valid checksum so that every input reaches
// the parser. What parses must be written back and read again to the same text.
#include "platform/sys/RegistryKey.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = "kestu-registry 1\n";
  text.append(reinterpret_cast<const char*>(data), size);
  kestu::SealRegistryText(text);
  auto root = kestu::ParseRegistry(text);
  if (!root) return 0;
  std::string written = kestu::SerializeRegistry(**root);
  auto again = kestu::ParseRegistry(written);
  if (!again || kestu::SerializeRegistry(**again) != written) std::abort();
  (*root)->CountKeys();
  return 0;
}
