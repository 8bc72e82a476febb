/*
 * Hands the whole skin table to the platform's resource registry at once.
 */
#include "res/SkinResources.h"

void RegisterSkinResources() {
  std::span<const kestu::ResourceEntry> entries = SkinResources();
  kestu::RegisterResources(entries.data(), entries.size());
}
