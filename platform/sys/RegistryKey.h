#pragma once
// One key of the registry tree in memory, and the text form the store files use.

#include "platform/base/Types.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestu {

struct RegValue {
  std::u16string name;      // as first set (case kept); empty for the key's default value
  DWORD type = 0;           // REG_SZ, REG_BINARY, REG_DWORD, ...
  std::vector<BYTE> data;   // the bytes exactly as written
};

// Keys nest at most this deep (as on Windows); a store file with deeper keys is damaged.
inline constexpr size_t kMaxRegistryDepth = 512;

struct RegKey {
  std::u16string name;                                        // as created (case kept)
  std::map<std::u16string, std::unique_ptr<RegKey>> subkeys;  // folded name -> key; map order is enumeration order
  std::vector<RegValue> values;                               // in the order first set

  RegKey* Child(std::u16string_view name) const;
  RegValue* Value(std::u16string_view name);
  size_t CountKeys() const;
};

// The file text: a header line, one line per key (depth and name) and per value (type, name, data as text
// or hex),
// and a trailer with the CRC-32 of everything before it, so that a cut or damaged file is recognised.
std::string SerializeRegistry(const RegKey& root);
// Ends text (a header line and key and value lines) with the checksum trailer that makes it a store file.
void SealRegistryText(std::string& text);
// None when the text is not a complete, undamaged store, or nests keys deeper than kMaxRegistryDepth.
std::optional<std::unique_ptr<RegKey>> ParseRegistry(std::string_view text);

}  // namespace kestu
