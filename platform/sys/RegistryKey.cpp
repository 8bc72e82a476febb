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

DWORD Crc32(std::string_view text) {
  static const std::array<DWORD, 256> table = MakeCrcTable();
  DWORD c = 0xFFFFFFFFu;
  for (unsigned char b : text) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

const char kHex[] = "0123456789abcdef";

// Names keep every UTF-16 unit exactly: printable ASCII as is, anything else (and '%') as %XXXX.
void AppendName(std::string& out, std::u16string_view name) {
  out.push_back(':');
  for (char16_t c : name) {
    if (c > 0x20 && c < 0x7F && c != u'%') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::u16string> ParseName(std::string_view text) {
  if (text.empty() || text[0] != ':') return std::nullopt;
  std::u16string out;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
      continue;
    }
    if (i + 4 >= text.size()) return std::nullopt;
    unsigned v = 0;
    for (size_t k = 1; k <= 4; ++k) {
      int h = HexValue(text[i + k]);
      if (h < 0) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(h);
    }
    out.push_back(static_cast<char16_t>(v));
    i += 4;
  }
  return out;
}

void SerializeKey(std::string& out, const RegKey& key, int depth) {
  if (depth > 0) {
    out += "K " + std::to_string(depth) + " ";
    AppendName(out, key.name);
    out.push_back('\n');
  }
  for (const auto& v : key.values) {
    out += "V " + std::to_string(v.type) + " ";
    AppendName(out, v.name);
    out += " =";
    for (BYTE b : v.data) {
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    }
    out.push_back('\n');
  }
  for (const auto& [folded, child] : key.subkeys) SerializeKey(out, *child, depth + 1);
}

}  // namespace

RegKey* RegKey::Child(std::u16string_view name) const {
  auto it = subkeys.find(FoldedAZ(name));
  return it == subkeys.end() ? nullptr : it->second.get();
}

RegValue* RegKey::Value(std::u16string_view name) {
  for (auto& v : values)
    if (EqualsNoCaseAZ(v.name, name)) return &v;
  return nullptr;
}

size_t RegKey::CountKeys() const {
  size_t n = 1;
  for (const auto& [folded, child] : subkeys) n += child->CountKeys();
  return n;
}

std::string SerializeRegistry(const RegKey& root) {
  std::string out(kHeader);
  SerializeKey(out, root, 0);
  char trailer[32];
  std::snprintf(trailer, sizeof(trailer), "end %08x\n", static_cast<unsigned>(Crc32(out)));
  return out + trailer;
}

std::optional<std::unique_ptr<RegKey>> ParseRegistry(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  // The trailer is the last line; everything before it is covered by its checksum.
  if (text.size() < kHeader.size() + 13 || text.back() != '\n') return std::nullopt;
  size_t trailerAt = text.rfind('\n', text.size() - 2) + 1;
  std::string_view trailer = text.substr(trailerAt);
  char expected[32];
  std::snprintf(expected, sizeof(expected), "end %08x\n", static_cast<unsigned>(Crc32(text.substr(0, trailerAt))));
  if (trailer != expected) return std::nullopt;

  auto root = std::make_unique<RegKey>();
  std::vector<RegKey*> chain{root.get()};  // chain[d] is the last key seen at depth d
  size_t pos = kHeader.size();
  while (pos < trailerAt) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() < 4 || line[1] != ' ') return std::nullopt;
    size_t space = line.find(' ', 2);
    if (space == std::string_view::npos) return std::nullopt;
    std::string number(line.substr(2, space - 2));
    char* numberEnd = nullptr;
    unsigned long n = std::strtoul(number.c_str(), &numberEnd, 10);
    if (number.empty() || *numberEnd) return std::nullopt;
    std::string_view rest = line.substr(space + 1);
    if (line[0] == 'K') {
      auto name = ParseName(rest);
      if (!name || n == 0 || n > chain.size()) return std::nullopt;
      chain.resize(n);
      RegKey* parent = chain[n - 1];
      std::u16string folded = FoldedAZ(*name);
      if (parent->subkeys.count(folded)) return std::nullopt;
      auto key = std::make_unique<RegKey>();
      key->name = *name;
      chain.push_back(key.get());
      parent->subkeys.emplace(std::move(folded), std::move(key));
    } else if (line[0] == 'V') {
      size_t eq = rest.rfind(" =");
      if (eq == std::string_view::npos) return std::nullopt;
      auto name = ParseName(rest.substr(0, eq));
      std::string_view hex = rest.substr(eq + 2);
      if (!name || hex.size() % 2 != 0 || n > 0xFFFFFFFFul) return std::nullopt;
      RegValue value;
      value.name = *name;
      value.type = static_cast<DWORD>(n);
      value.data.reserve(hex.size() / 2);
      for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        value.data.push_back(static_cast<BYTE>(hi * 16 + lo));
      }
      RegKey* owner = chain.back();
      if (owner->Value(value.name)) return std::nullopt;
      owner->values.push_back(std::move(value));
    } else {
      return std::nullopt;
    }
  }
  return root;
}

}  // namespace kestu
