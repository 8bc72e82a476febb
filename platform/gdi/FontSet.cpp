/*
 * Resolves a LOGFONT to an ordered list of faces at one em size and finds, for a character, the
 * first face that has it. ForLogFont maps the face name, gets candidates from fontconfig, works
 * out the em and returns a shared set; Find then opens fallback faces only when a character needs
 * them. Family lists, faces and sets stay in static maps whose entries are not removed, which
 * keeps the raw face pointers in GlyphSource valid.
 */
#include "platform/gdi/FontSet.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/gdi/Font.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

namespace kestu {

namespace {

// Windows face names the system asks for, and the installed families that stand in for them.
struct FaceMapping {
  // Must be lower case, since MapFaceName compares it with a lowered name.
  const char* windowsFace;
  const char* family;
};
constexpr FaceMapping kFaceMap[] = {
    {"tahoma", "Liberation Sans"},        {"segoe ui", "Liberation Sans"},
    {"arial", "Liberation Sans"},         {"ms shell dlg", "Liberation Sans"},
    {"arabic transparent", "DejaVu Sans"}, {"gulim", "NanumGothic"},
    {"ms ui gothic", "Noto Sans CJK JP"}, {"simsun", "Noto Sans CJK SC"},
    {"mingliu", "Noto Sans CJK TC"},
};

// Fallback lists are long to build, so one is kept per family, weight and slant.
constexpr int kMaxCandidates = 48;

// The cast to unsigned char matters: tolower is undefined for negative values, which UTF-8 bytes
// can be.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Candidate faces for one family, weight and slant, before sizing.
struct FamilyList {
  std::vector<FontSet::Candidate> candidates;
  std::string family;
};

namespace {

std::shared_ptr<FamilyList> BuildFamilyList(const std::string& family, int weight, bool italic) {
  static std::map<std::tuple<std::string, int, bool>, std::shared_ptr<FamilyList>> s_lists;
  auto key = std::make_tuple(family, weight, italic);
  auto found = s_lists.find(key);
  if (found != s_lists.end()) return found->second;
  auto list = std::make_shared<FamilyList>();
  // Stored before it is filled, so if fontconfig cannot start, the empty list is what later calls
  // with this key get.
  s_lists[key] = list;
  if (!FcInit()) return list;
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Added after the asked family, so it ranks as the second choice, or as the only one when the
  // family is empty.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must come before the sort, which expects a pattern with the configuration
  // rules and defaults already applied.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // FcTrue trims fonts that add no characters beyond those earlier in the order.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  for (int i = 0; sorted && i < sorted->nfont && static_cast<int>(list->candidates.size()) < kMaxCandidates; ++i) {
    FcPattern* font = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i]);
    if (!font) continue;
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    int index = 0, fontWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcBool scalable = FcTrue;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && scalable &&
        FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch) {
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      FcPatternGetInteger(font, FC_WEIGHT, 0, &fontWeight);
      FcPatternGetInteger(font, FC_SLANT, 0, &slant);
      FontSet::Candidate c;
      c.file = reinterpret_cast<const char*>(file);
      c.index = index;
      // Weight 700 answered by a regular face is thickened; a face that is already demibold or
      // heavier is left alone.
      c.embolden = weight >= 600 && fontWeight < FC_WEIGHT_DEMIBOLD;
      c.oblique = italic && slant == FC_SLANT_ROMAN;
      // Holds its own reference, because the charset read from the pattern goes away with
      // FcPatternDestroy below.
      c.charset = std::shared_ptr<FcCharSet>(FcCharSetCopy(charset), FcCharSetDestroy);
      // The family name comes from the first accepted candidate, which need not be the first
      // sorted font.
      if (list->candidates.empty()) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch) list->family = reinterpret_cast<const char*>(name);
      }
      list->candidates.push_back(std::move(c));
    }
    FcPatternDestroy(font);
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  KLOG("gdi", "font '%s' w%d%s -> '%s', %zu faces", family.c_str(), weight, italic ? " italic" : "",
       list->family.c_str(), list->candidates.size());
  return list;
}

// Size and styles are part of the key because Open builds them into the face. A failed open is
// stored as null and not tried again.
std::shared_ptr<FontFace> SharedFace(const FontSet::Candidate& c, int em) {
  static std::map<std::tuple<std::string, int, int, bool, bool>, std::shared_ptr<FontFace>> s_faces;
  auto key = std::make_tuple(c.file, c.index, em, c.embolden, c.oblique);
  auto found = s_faces.find(key);
  if (found != s_faces.end()) return found->second;
  auto face = FontFace::Open(c.file, c.index, em, c.embolden, c.oblique);
  s_faces[key] = face;
  return face;
}

}  // namespace

// The configured name wins, then the table, then the name itself. An empty name stays empty, which
// leaves the choice to sans-serif.
std::string MapFaceName(const std::u16string& face) {
  std::string name = WideToUtf8(face);
  if (name.empty()) return {};
  std::string configured = PlatformConfigString("fonts", name);
  if (!configured.empty()) return configured;
  std::string lower = Lower(name);
  for (const FaceMapping& m : kFaceMap)
    if (lower == m.windowsFace) return m.family;
  return name;
}

std::shared_ptr<FontSet> FontSet::ForLogFont(const LOGFONT& font) {
  // A face name may fill all 32 units with no terminator, so the scan is bounded.
  size_t length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length]) ++length;
  std::string family = MapFaceName(std::u16string(font.lfFaceName, length));
  // Zero or negative weight means normal, 400; 1200 is cut to 1000.
  int weight = font.lfWeight > 0 ? std::clamp<int>(font.lfWeight, 1, 1000) : FW_NORMAL;
  bool italic = font.lfItalic != 0;
  std::shared_ptr<FamilyList> list = BuildFamilyList(family, weight, italic);

  // GDI heights: negative is the character (em) height, positive the cell height, 0 a default.
  constexpr int kDefaultEm = 13, kMaxEm = 2048;
  // Stays 13 for height 0, or for a positive height with no candidates to measure. Height -16
  // gives em 16; the value is widened before negation because the lowest LONG has no positive
  // counterpart.
  int em = kDefaultEm;
  if (font.lfHeight < 0)
    em = static_cast<int>(std::min<long long>(-static_cast<long long>(font.lfHeight), kMaxEm));
  else if (font.lfHeight > 0 && !list->candidates.empty())
    em = EmForCellHeight(list->candidates.front().file, list->candidates.front().index, std::min<int>(font.lfHeight, kMaxEm));

  static std::map<std::tuple<std::string, int, bool, int>, std::shared_ptr<FontSet>> s_sets;
  // Keyed on the resolved values, so two face names mapped to one family, or a cell height and a
  // character height that give the same em, share a set.
  auto key = std::make_tuple(family, weight, italic, em);
  auto found = s_sets.find(key);
  if (found != s_sets.end()) return found->second;
  auto set = std::make_shared<FontSet>();
  // Copied, because opened faces and failure flags belong to this em while the family list serves
  // every size.
  set->m_candidates = list->candidates;
  set->m_family = list->family;
  set->m_nEm = em;
  set->m_nWeight = weight;
  set->m_bItalic = italic;
  // The first candidate that opens sets the cell metrics for the whole set.
  for (Candidate& c : set->m_candidates) {
    if (FontFace* face = set->FaceOf(c)) {
      set->m_nAscent = face->Ascent();
      set->m_nDescent = face->Descent();
      break;
    }
  }
  // With no usable metrics the cell is made up from the em: 13 gives ascent 13 and descent 3.
  if (set->m_nAscent + set->m_nDescent == 0) set->m_nAscent = em, set->m_nDescent = em / 4;
  s_sets[key] = set;
  return set;
}

// Opens a candidate at most once per set; null means it failed, and callers go on to the next.
FontFace* FontSet::FaceOf(Candidate& c) {
  if (!c.face && !c.failed) {
    c.face = SharedFace(c, m_nEm);
    c.failed = !c.face;
  }
  return c.face.get();
}

GlyphSource FontSet::Find(char32_t ch) {
  auto found = m_chars.find(ch);
  if (found != m_chars.end()) return found->second;
  GlyphSource source;
  for (Candidate& c : m_candidates) {
    // The charset rules a face out without opening its file; the glyph index below then confirms
    // that the face really maps the character.
    if (!FcCharSetHasChar(c.charset.get(), ch)) continue;
    FontFace* face = FaceOf(c);
    FT_UInt index = face ? face->GlyphIndex(ch) : 0;
    if (index) {
      source = GlyphSource{face, index};
      break;
    }
  }
  // No face has it: the primary face's missing-glyph shape.
  for (size_t i = 0; !source.face && i < m_candidates.size(); ++i) source.face = FaceOf(m_candidates[i]);
  // Misses are stored too, with index 0, so the candidates are not searched again for that
  // character.
  m_chars[ch] = source;
  return source;
}

const Glyph& FontSet::GlyphOf(char32_t ch) {
  GlyphSource source = Find(ch);
  return source.face ? source.face->Render(source.index) : m_empty;
}

}  // namespace kestu

// Fontconfig keeps a few bytes of its parsed configuration unreachable for the life of the process; that is not
// ours to free, so sanitizer builds are told not to report it. Weak, so another module may name its own list.
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
