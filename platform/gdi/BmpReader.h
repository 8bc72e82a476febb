#pragma once
// Reads BMP data (with or without the 14-byte file header, as files and resources carry it):
// 1, 4, 8, 16, 24 and 32 bits per pixel, bottom-up or top-down. Anything damaged gives null.

#include "platform/base/Types.h"

#include <cstddef>

namespace kestu {

HBITMAP DecodeBmp(const unsigned char* data, size_t size);

}  // namespace kestu
