#pragma once
// Device contexts on images that someone else owns (a window's surface).

#include "platform/base/Types.h"

#include <pixman.h>

namespace kestu {

// A DC drawing on surface, limited to clip (surface coordinates) when one is given.
// The DC holds its own reference, so a DC kept past its window draws into the old surface harmlessly.
HDC CreateSurfaceDC(pixman_image_t* surface, const pixman_region32_t* clip);
void DestroySurfaceDC(HDC dc);

}  // namespace kestu
