#pragma once
// The faces behind one GDI font: the face fontconfig picks for the asked family (Windows face names
// mapped to installed families), then fallbacks for characters that face lacks.

#include "platform/base/Types.h"
#include "platform/gdi/FontFace.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct LOGFONT;

namespace kestu {

// Where a character's glyph comes from.
struct GlyphSource {
  FontFace* face = nullptr;  // null only when no face could be opened at all
  FT_UInt index = 0;         // 0 (the missing-glyph shape) when no face has the character
};

class FontSet {
 public:
  // Equal descriptions share one set.
  static std::shared_ptr<FontSet> ForLogFont(const LOGFONT& font);

  GlyphSource Find(char32_t ch);
  // The glyph for a character, from whichever face has it; an empty glyph when none opens.
  const Glyph& GlyphOf(char32_t ch);
  int Advance(char32_t ch) { return GlyphOf(ch).advance; }

  int m_nAscent = 0;        // cell ascent of the primary face, pixels
  int m_nDescent = 0;       // cell descent of the primary face, pixels
  int m_nEm = 0;            // character height (em) in pixels
  int m_nWeight = 400;      // weight asked for
  bool m_bItalic = false;   // italic asked for
  std::string m_family;     // family fontconfig resolved the primary face to (for diagnostics and tests)

  // A face that may supply glyphs.
  struct Candidate {
    std::string file;                 // font file
    int index = 0;                    // face in the file
    bool embolden = false;            // synthetic bold needed
    bool oblique = false;             // synthetic slant needed
    std::shared_ptr<FcCharSet> charset;  // characters it covers, from fontconfig
    std::shared_ptr<FontFace> face;   // opened on first use
    bool failed = false;              // opening failed once; skip it
  };
 private:
  FontFace* FaceOf(Candidate& c);

  std::vector<Candidate> m_candidates;                  // primary first, then fallbacks in fontconfig's order
  std::unordered_map<char32_t, GlyphSource> m_chars;    // characters already looked up
  Glyph m_empty;                                        // returned when no face opens
};

// The installed family a Windows face name stands for; [fonts] in platform.ini may name another.
std::string MapFaceName(const std::u16string& face);

}  // namespace kestu
