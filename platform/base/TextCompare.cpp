/*
 * Compares and lower-cases text with only the letters A to Z folded. One template serves both
 * 8-bit and 16-bit text, folding each unit as it goes, so comparing needs no lowered copies. The
 * public overloads only choose the text type and turn null pointers into empty text.
 */
#include "platform/base/TextCompare.h"

#include <type_traits>

namespace kestu {
namespace {

template <typename View>
int CompareFolded(View a, View b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    auto ca = FoldAZ(a[i]);
    auto cb = FoldAZ(b[i]);
    // Compare as unsigned so that 8-bit texts order the same on every compiler.
    using U = std::make_unsigned_t<decltype(ca)>;
    if (ca != cb) return static_cast<U>(ca) < static_cast<U>(cb) ? -1 : 1;
  }
  // Equal up to the shorter length, so the shorter text sorts first: ab against ABC gives -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <typename String, typename View>
String Folded(View text) {
  String out(text);
  for (auto& c : out) c = FoldAZ(c);
  return out;
}

}  // namespace

int CompareNoCaseAZ(std::u16string_view a, std::u16string_view b) { return CompareFolded(a, b); }
int CompareNoCaseAZ(std::string_view a, std::string_view b) { return CompareFolded(a, b); }
// Folding never changes the length, so texts of different sizes are unequal without a scan.
bool EqualsNoCaseAZ(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && CompareFolded(a, b) == 0; }
bool EqualsNoCaseAZ(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareFolded(a, b) == 0; }

int CompareNoCaseAZ(const WCHAR* a, const WCHAR* b) {
  return CompareFolded(std::u16string_view(a ? a : u""), std::u16string_view(b ? b : u""));
}

int CompareNoCaseAZ(const WCHAR* a, const WCHAR* b, size_t count) {
  // Building the views looks for the terminating zero, so both texts need one even when count is
  // smaller. substr limits count to the actual length.
  std::u16string_view va(a ? a : u""), vb(b ? b : u"");
  return CompareFolded(va.substr(0, count), vb.substr(0, count));
}

std::u16string FoldedAZ(std::u16string_view text) { return Folded<std::u16string>(text); }
std::string FoldedAZ(std::string_view text) { return Folded<std::string>(text); }

}  // namespace kestu
