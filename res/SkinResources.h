#pragma once
// The skin: every bitmap of every frame and panel, carried in the program and found by
// resource id, as LoadBitmap expects of the program module.

#include "platform/gdi/ResourceTable.h"

#include <span>

// Each bitmap's id and its BMP file bytes.
std::span<const kestu::ResourceEntry> SkinResources();

// Makes every skin bitmap (and the program icon, 101) loadable with LoadBitmap(instance, id).
void RegisterSkinResources();
