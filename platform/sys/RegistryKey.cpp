/*
 * Turns a tree of registry keys into checksummed text and back. SerializeRegistry walks the tree
 * from the root, writing each key ahead of its own values and subkeys, and SealRegistryText closes
 * the text with a checksum line. ParseRegistry checks header and checksum before it builds
 * anything, then rebuilds the tree from the depth numbers and returns none at the first malformed
 * line. Parents own their children, and a child's map key must be its folded name, or lookups miss
 * it.
 */
#include "platform/sys/RegistryKey.h"

#include "platform/base/TextCompare.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestu {
namespace {

constexpr std::string_view kHeader = "kestu-registry 1\n";

std::array<DWORD, 256> MakeCrcTable() {
  std::array<DWORD, 256> table{};
  for (DWORD i = 0; i < 256; ++i) {
    DWORD c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// The usual reflected CRC-32, one table step per byte; an empty text gives 0. The table is built
// on first use.
DWORD Crc32(std::string_view text) {
  static const std::array<DWORD, 256> table = MakeCrcTable();
  DWORD c = 0xFFFFFFFFu;
  for (unsigned char b : text) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

const char kHex[] = "0123456789abcdef";

// Texts keep every UTF-16 unit exactly: printable ASCII as is, anything else (and '%') as %XXXX.
void AppendUnits(std::string& out, const char16_t* units, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char16_t c = units[i];
    if (c > 0x20 && c < 0x7F && c != u'%') {
      out.push_back(static_cast<char>(c));
    } else {
      // U+00E9 becomes "%00e9" and a blank "%0020". Blanks separate fields and new lines end
      // records, so neither may appear raw in a name or text.
      char esc[5] = {'%', kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
      out.append(esc, 5);
    }
  }
}

void AppendName(std::string& out, std::u16string_view name) {
  out.push_back(':');
  AppendUnits(out, name.data(), name.size());
}

void AppendNumber(std::string& out, unsigned long n) {
  char buf[24];
  int len = std::snprintf(buf, sizeof(buf), "%lu", n);
  out.append(buf, static_cast<size_t>(len));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of AppendUnits after the leading ':'.
bool ParseUnits(std::string_view text, std::u16string& out) {
  if (text.empty() || text[0] != ':') return false;
  out.clear();
  out.reserve(text.size());
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
      continue;
    }
    // All four digits must lie inside the text; "%00e" at the end is refused.
    if (i + 4 >= text.size()) return false;
    unsigned v = 0;
    for (size_t k = 1; k <= 4; ++k) {
      int h = HexValue(text[i + k]);
      if (h < 0) return false;
      v = v * 16 + static_cast<unsigned>(h);
    }
    out.push_back(static_cast<char16_t>(v));
    i += 4;
  }
  return true;
}

bool ParseNumber(std::string_view text, unsigned long* n) {
  // Ten digits are enough for the largest DWORD, 4294967295, and the limit keeps v from
  // overflowing a 64-bit unsigned long.
  if (text.empty() || text.size() > 10) return false;
  unsigned long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  *n = v;
  return true;
}

// Types 1 and 2 are REG_SZ and REG_EXPAND_SZ. Data of odd length is no whole number of UTF-16
// units, so it goes out as hex and keeps its last byte.
bool IsText(const RegValue& v) { return (v.type == 1 || v.type == 2) && v.data.size() % 2 == 0; }

// Lines: "K depth :name" for a key; "S type :name :text" for a text value (its UTF-16 units);
// "V type :name =hex" for any other value.
void SerializeKey(std::string& out, const RegKey& key, unsigned long depth) {
  // The root has no line of its own; its values simply follow the header.
  if (depth > 0) {
    out.append("K ");
    AppendNumber(out, depth);
    out.push_back(' ');
    AppendName(out, key.name);
    out.push_back('\n');
  }
  for (const auto& v : key.values) {
    out.append(IsText(v) ? "S " : "V ");
    AppendNumber(out, v.type);
    out.push_back(' ');
    AppendName(out, v.name);
    if (IsText(v)) {
      out.append(" :");
      std::u16string units(v.data.size() / 2, u'\0');
      // Units are stored low byte first, whatever the machine's byte order; ParseRegistry splits
      // them the same way.
      for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(v.data[2 * i] | (v.data[2 * i + 1] << 8));
      AppendUnits(out, units.data(), units.size());
    } else {
      out.append(" =");
      size_t at = out.size();
      out.resize(at + v.data.size() * 2);
      for (BYTE b : v.data) {
        out[at++] = kHex[b >> 4];
        out[at++] = kHex[b & 0xF];
      }
    }
    out.push_back('\n');
  }
}

// Visits every key below root (root first, then each subtree in map order) with its depth. An explicit stack
// rather than recursion, so no tree, however it was made, can run the thread out of stack.
template <typename Visit>
void WalkTree(const RegKey& root, Visit visit) {
  using Iter = std::map<std::u16string, std::unique_ptr<RegKey>>::const_iterator;
  // The iterators stay good only while visit leaves the tree's maps unchanged.
  struct Level {
    Iter next, end;
  };
  visit(root, 0ul);
  std::vector<Level> stack{{root.subkeys.begin(), root.subkeys.end()}};
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.end) {
      stack.pop_back();
      continue;
    }
    // The iterator moves on before the push below, which may reallocate the stack and leave top
    // dangling.
    const RegKey& key = *(top.next++)->second;
    // The stack holds one level per ancestor, so its size is the depth: 1 for the root's direct
    // subkeys.
    visit(key, static_cast<unsigned long>(stack.size()));
    stack.push_back({key.subkeys.begin(), key.subkeys.end()});
  }
}

}  // namespace

// The pointer stays owned by the map and dies with the entry.
RegKey* RegKey::Child(std::u16string_view name) const {
  auto it = subkeys.find(FoldedAZ(name));
  return it == subkeys.end() ? nullptr : it->second.get();
}

// A linear search; the pointer is good until values next grows or loses an element.
RegValue* RegKey::Value(std::u16string_view name) {
  for (auto& v : values)
    if (EqualsNoCaseAZ(v.name, name)) return &v;
  return nullptr;
}

// Counts this key too, so a key without subkeys gives 1.
size_t RegKey::CountKeys() const {
  size_t n = 0;
  WalkTree(*this, [&](const RegKey&, unsigned long) { ++n; });
  return n;
}

// Must come last and once, since the checksum covers everything already in text.
void SealRegistryText(std::string& text) {
  char trailer[32];
  std::snprintf(trailer, sizeof(trailer), "end %08x\n", static_cast<unsigned>(Crc32(text)));
  text.append(trailer);
}

std::string SerializeRegistry(const RegKey& root) {
  std::string out;
  out.reserve(1 << 16);
  out.append(kHeader);
  WalkTree(root, [&](const RegKey& key, unsigned long depth) { SerializeKey(out, key, depth); });
  SealRegistryText(out);
  return out;
}

std::optional<std::unique_ptr<RegKey>> ParseRegistry(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  // The trailer is the last line; everything before it is covered by its checksum.
  if (text.size() < kHeader.size() + 13 || text.back() != '\n') return std::nullopt;
  // Starting before the final new line finds the one that ends the previous line. The 13 above is
  // the trailer's length: "end ", eight digits and a new line.
  size_t trailerAt = text.rfind('\n', text.size() - 2) + 1;
  std::string_view trailer = text.substr(trailerAt);
  char expected[32];
  std::snprintf(expected, sizeof(expected), "end %08x\n", static_cast<unsigned>(Crc32(text.substr(0, trailerAt))));
  if (trailer != expected) return std::nullopt;

  auto root = std::make_unique<RegKey>();
  std::vector<RegKey*> chain{root.get()};  // chain[d] is the last key seen at depth d
  std::u16string name, units;
  size_t pos = kHeader.size();
  while (pos < trailerAt) {
    // Always finds one, because the byte before trailerAt is a new line.
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() < 4 || line[1] != ' ') return std::nullopt;
    size_t space = line.find(' ', 2);
    unsigned long n = 0;
    if (space == std::string_view::npos || !ParseNumber(line.substr(2, space - 2), &n)) return std::nullopt;
    std::string_view rest = line.substr(space + 1);
    char kind = line[0];
    if (kind == 'K') {
      // A key may go at most one level below the key before it: after a key at depth 2 the chain
      // holds 3 entries, so depths 1 to 3 are accepted and 4 is not.
      if (!ParseUnits(rest, name) || n == 0 || n > chain.size() || n > kMaxRegistryDepth) return std::nullopt;
      // Drops the keys at this depth and deeper, leaving the new key's parent last.
      chain.resize(n);
      RegKey* parent = chain[n - 1];
      std::u16string folded = FoldedAZ(name);
      // Names differing only in case would share one map entry, so the second is refused.
      if (parent->subkeys.count(folded)) return std::nullopt;
      auto key = std::make_unique<RegKey>();
      key->name = name;
      // The raw pointer survives the move below, which passes on ownership without moving the key
      // itself.
      chain.push_back(key.get());
      parent->subkeys.emplace(std::move(folded), std::move(key));
      continue;
    }
    if (kind != 'S' && kind != 'V') return std::nullopt;
    // The first blank ends the name, since blanks within names are escaped. Something must follow
    // it, which makes data[0] valid below.
    size_t split = rest.find(' ');
    if (split == std::string_view::npos || split + 1 >= rest.size() || !ParseUnits(rest.substr(0, split), name))
      return std::nullopt;
    std::string_view data = rest.substr(split + 1);
    RegValue value;
    value.name = name;
    value.type = static_cast<DWORD>(n);
    if (kind == 'S') {
      if (!ParseUnits(data, units)) return std::nullopt;
      value.data.resize(units.size() * 2);
      for (size_t i = 0; i < units.size(); ++i) {
        value.data[2 * i] = static_cast<BYTE>(units[i] & 0xFF);
        value.data[2 * i + 1] = static_cast<BYTE>(units[i] >> 8);
      }
    } else {
      // '=' plus two digits per byte makes an odd length: "=0aff" has 5 characters and gives 5 / 2
      // = 2 bytes, while "=" alone is an empty value.
      if (data[0] != '=' || data.size() % 2 == 0) return std::nullopt;
      value.data.resize(data.size() / 2);
      for (size_t i = 1, k = 0; i < data.size(); i += 2, ++k) {
        int hi = HexValue(data[i]), lo = HexValue(data[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        value.data[k] = static_cast<BYTE>(hi * 16 + lo);
      }
    }
    // Values belong to the latest key line, or to the root when none has come yet.
    RegKey* owner = chain.back();
    if (owner->Value(value.name)) return std::nullopt;
    owner->values.push_back(std::move(value));
  }
  return root;
}

}  // namespace kestu
