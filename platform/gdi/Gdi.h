#pragma once
// Everything the drawing service offers, for code that draws.

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GlyphOutline.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"
