#pragma once
// The program's bitmap resources: generated code registers (id, BMP bytes) rows at start-up;
// LoadBitmap makes a bitmap of the row of an id. LoadImage also reads BMP files. Both check the whole header
// at the load and read the pixels when the picture is first drawn.

#include "platform/base/Types.h"

#include <cstddef>

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0;
inline constexpr UINT LR_LOADFROMFILE = 0x10;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;

namespace kestu {

struct ResourceEntry {
  int id;                     // numeric resource identifier
  const unsigned char* data;  // BMP bytes, with or without the file header; must stay valid
  size_t size;                // bytes at data
};

// Adds rows; a later row with an id already registered replaces the earlier one.
void RegisterResources(const ResourceEntry* entries, size_t count);
const ResourceEntry* FindResourceEntry(int id);

}  // namespace kestu

// The bitmap registered under id (the module handle is not consulted: there is one program module); null if
// there is none or its data is damaged.
HBITMAP LoadBitmap(HINSTANCE instance, int id);
// IMAGE_BITMAP only. With LR_LOADFROMFILE, name is a Windows path of a BMP file; otherwise a resource id
// given as a small integer in the pointer. Sizes 0 keep the picture's size; others stretch it.
HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
