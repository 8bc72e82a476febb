#pragma once
// The readers open files by path, so each fuzz input is written to a file on drive C:, which
// is a private temporary folder for the fuzz process.

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the input to C:\fuzz-input.<ext> and returns that path.
std::u16string WriteInput(const uint8_t* data, size_t size, const char* ext);

}  // namespace fuzz
