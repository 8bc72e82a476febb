#include "platform/gdi/ResourceTable.h"

#include "platform/base/VirtualMemory.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/BmpReader.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kestu {
namespace {

std::mutex s_lock;
std::map<int, ResourceEntry>& Entries() {
  static auto* entries = new std::map<int, ResourceEntry>();
  return *entries;
}

// Files larger than this are not pictures we would show.
constexpr DWORD kMaxFileSize = 64u << 20;

// A bitmap of BMP bytes whose pixels are read when first needed; keep holds the bytes until then (null when
// data stays valid anyway). Damaged data gives null at once, as decoding it would.
HBITMAP DeferredBmp(const unsigned char* data, size_t size, std::shared_ptr<const unsigned char[]> keep) {
  std::optional<BmpLayout> layout = ReadBmpLayout(data, size);
  if (!layout) return nullptr;
  int width = layout->width, height = layout->height;
  return NewDeferredBitmap(width, height, [layout = std::move(*layout), data, size, keep = std::move(keep)](
                                              uint32_t* pixels, size_t pitch) {
    ReadBmpPixels(layout, keep ? keep.get() : data, pixels, pitch);
    // Registered data is part of the program: once decoded, its pages need not stay in memory.
    if (!keep) PageOut(data, size);
  });
}

HBITMAP ReadBmpFile(LPCWSTR path) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  HBITMAP bitmap = nullptr;
  if (size != INVALID_FILE_SIZE && high == 0 && size <= kMaxFileSize) {
    // The file is read now, so the picture is the file as it was when loaded; the buffer is not cleared first,
    // and its pages come in with one call rather than a fault each as the read fills them.
    std::shared_ptr<unsigned char[]> bytes = std::make_unique_for_overwrite<unsigned char[]>(size);
    PrepareForWriting(bytes.get(), size);
    DWORD read = 0;
    if (ReadFile(file, bytes.get(), size, &read, nullptr) && read == size) bitmap = DeferredBmp(bytes.get(), size, bytes);
  }
  CloseHandle(file);
  return bitmap;
}

// A copy of bitmap at another size (nearest pixel), replacing it.
HBITMAP Resized(HBITMAP bitmap, int width, int height) {
  auto* object = Lookup<BitmapObject>(bitmap);
  int w = object->m_width, h = object->m_height;
  if ((width == 0 || width == w) && (height == 0 || height == h)) return bitmap;
  pixman_image_t* from = object->Image();
  HBITMAP out = from ? NewBitmap(width ? width : w, height ? height : h) : nullptr;
  if (out) {
    pixman_image_t* to = BitmapImage(out);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(w) / pixman_image_get_width(to)),
                                pixman_double_to_fixed(static_cast<double>(h) / pixman_image_get_height(to)));
    pixman_image_set_transform(from, &t);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, pixman_image_get_width(to),
                             pixman_image_get_height(to));
    pixman_image_set_transform(from, nullptr);
  }
  DeleteObject(bitmap);
  return out;
}

}  // namespace

void RegisterResources(const ResourceEntry* entries, size_t count) {
  std::lock_guard lock(s_lock);
  for (size_t i = 0; entries && i < count; ++i) Entries()[entries[i].id] = entries[i];
}

const ResourceEntry* FindResourceEntry(int id) {
  std::lock_guard lock(s_lock);
  auto found = Entries().find(id);
  return found == Entries().end() ? nullptr : &found->second;
}

}  // namespace kestu

using namespace kestu;

HBITMAP LoadBitmap(HINSTANCE, int id) {
  const ResourceEntry* entry = FindResourceEntry(id);
  // Registered data stays valid for the run, so it is read only when the picture is first drawn.
  return entry ? DeferredBmp(entry->data, entry->size, nullptr) : nullptr;
}

HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  if (type != IMAGE_BITMAP || !name || width < 0 || height < 0) return nullptr;
  HBITMAP bitmap = nullptr;
  if (flags & LR_LOADFROMFILE) {
    bitmap = ReadBmpFile(name);
  } else {
    auto id = reinterpret_cast<std::uintptr_t>(name);
    if (id > 0xFFFF) return nullptr;
    bitmap = LoadBitmap(instance, static_cast<int>(id));
  }
  return bitmap ? Resized(bitmap, width, height) : nullptr;
}
