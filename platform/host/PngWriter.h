#pragma once
// Writes an x8r8g8b8 or a8r8g8b8 picture as an 8-bit RGB PNG file (alpha is dropped).

#include <pixman.h>

#include <string>

namespace kestu {

bool WritePng(const std::string& path, pixman_image_t* image);

}  // namespace kestu
