/*
 * Checks that the registry text format carries a key tree without loss, and that damaged text ends
 * in a refusal or in a tree that can be saved again. Trees are built by hand from RegKey objects,
 * serialized, parsed and serialized once more. The damage test tries each edited body under the
 * old trailer and then under one recomputed by Seal, because an edit must get past the checksum to
 * reach the parser.
 */
#include "platform/sys/RegistryKey.h"
#include "platform/sys/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace kestu {
namespace {

std::unique_ptr<RegKey> Key(std::u16string name) {
  auto key = std::make_unique<RegKey>();
  key->name = std::move(name);
  return key;
}

// Files the child under its name with A to Z folded to lower case, while child->name keeps its
// spelling. The folded copy is taken first because child is given away in the emplace.
void Add(RegKey& parent, std::unique_ptr<RegKey> child) {
  std::u16string folded = child->name;
  for (auto& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  parent.subkeys.emplace(std::move(folded), std::move(child));
}

// A tree with every awkward name and value the format must carry exactly.
std::unique_ptr<RegKey> AwkwardTree() {
  auto root = Key(u"");
  root->values.push_back({u"", REG_SZ, {'a', 0, 0, 0}});
  auto a = Key(u"Name With Spaces % and :colons =eq");
  a->values.push_back({u"odd", REG_SZ, {'x', 0, 'y'}});            // odd length: kept as bytes
  a->values.push_back({u"empty", REG_BINARY, {}});
  a->values.push_back({u"한국어", REG_DWORD, {1, 2, 3, 4}});
  a->values.push_back({std::u16string(1, u'\xDC80') + u"\n\r\t", 77, {0xFF}});  // unknown type, lone surrogate
  auto deep = Key(u"deep");
  deep->values.push_back({u"v", REG_EXPAND_SZ, {'%', 0, 'P', 0, 0, 0}});
  Add(*deep, Key(u"deeper"));
  Add(*a, std::move(deep));
  Add(*root, std::move(a));
  Add(*root, Key(u"Second"));
  return root;
}

// Bitwise CRC-32, low bit first, starting from all ones and inverted at the end; "123456789" gives
// cbf43926. It must agree with the checksum the parser computes, or the sealed texts would be
// refused before their bodies are parsed.
DWORD Crc32(std::string_view text) {
  DWORD c = 0xFFFFFFFFu;
  for (unsigned char b : text) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// Re-seals a body with a valid trailer, so that damage inside it reaches the parser itself.
std::string Seal(const std::string& body) {
  char trailer[32];
  std::snprintf(trailer, sizeof(trailer), "end %08x\n", static_cast<unsigned>(Crc32(body)));
  return body + trailer;
}

TEST(RegistryFormat, EveryNameAndValueRoundTripsExactly) {
  auto tree = AwkwardTree();
  std::string text = SerializeRegistry(*tree);
  auto parsed = ParseRegistry(text);
  ASSERT_TRUE(parsed);
  // Equal texts could still hide something the serializer leaves out both times, so the checks
  // below look into the parsed tree itself.
  EXPECT_EQ(SerializeRegistry(**parsed), text);
  RegKey* a = (*parsed)->Child(u"name with spaces % and :colons =EQ");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, u"Name With Spaces % and :colons =eq");
  EXPECT_EQ(a->Value(u"odd")->data, (std::vector<BYTE>{'x', 0, 'y'}));
  EXPECT_EQ(a->Value(std::u16string(1, u'\xDC80') + u"\n\r\t")->type, 77u);
  // The root counts too: root, the long name, deep, deeper and Second.
  EXPECT_EQ((*parsed)->CountKeys(), 5u);
}

TEST(RegistryFormat, DamageIsRecognisedNeverCrashes) {
  std::string text = SerializeRegistry(*AwkwardTree());
  std::string body = text.substr(0, text.rfind("end "));
  // The seed is fixed, so a failure reported for some i comes back on the next run.
  std::mt19937 random(1234);
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string damaged = body;
    int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits && !damaged.empty(); ++e) {
      size_t at = random() % damaged.size();
      switch (random() % 4) {
        case 0: damaged[at] = static_cast<char>(random()); break;
        case 1: damaged.erase(at, 1 + random() % 8); break;
        // The literal has 15 characters before its ending null, so the index runs from 0 to 14 and
        // never picks that null.
        case 2: damaged.insert(at, 1, "K V S:=% 0123\n\x80"[random() % 15]); break;
        case 3: damaged.resize(at); break;
      }
    }
    // Unsealed, the checksum catches it; sealed again, the parser must still hold its ground.
    if (damaged != body) {
      EXPECT_FALSE(ParseRegistry(damaged + text.substr(body.size()))) << i;
    }
    // Acceptance is no failure here, since an edit may just change a letter in a name. What was
    // accepted must then survive being saved and parsed again.
    if (auto parsed = ParseRegistry(Seal(damaged))) {
      ++accepted;
      EXPECT_EQ(ParseRegistry(SerializeRegistry(**parsed)).has_value(), true);
    }
  }
  // At least one sealed body has to be refused, so a parser that accepts everything does not pass.
  EXPECT_LT(accepted, 3000);
}

}  // namespace
}  // namespace kestu
