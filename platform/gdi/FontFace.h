#pragma once
// One font file face at one pixel size, with synthetic bold or slant when the family lacks them,
// and the cache of its rendered glyphs.

#include "platform/base/Types.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestu {

// A rendered glyph: 8-bit coverage, placed relative to the pen position on the baseline (y down).
struct Glyph {
  int left = 0;                    // from the pen position to the first column
  int top = 0;                     // from the baseline up to the first row
  int width = 0;                   // coverage columns
  int height = 0;                  // coverage rows
  int advance = 0;                 // pen movement in whole pixels
  std::vector<uint8_t> coverage;   // width * height values, row by row
};

class FontFace {
 public:
  // Null when the file cannot be opened.
  static std::shared_ptr<FontFace> Open(const std::string& file, int index, int em, bool embolden, bool oblique);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FT_UInt GlyphIndex(char32_t ch) const { return FT_Get_Char_Index(m_face, ch); }
  const Glyph& Render(FT_UInt index);
  // Loads the unhinted outline into the face's slot, with the synthetic styles applied; null on failure.
  FT_Outline* LoadOutline(FT_UInt index, FT_Glyph_Metrics* metrics);
  // Ascent and descent in pixels, from the face's Windows metrics where it has them.
  int Ascent() const { return m_nAscent; }
  int Descent() const { return m_nDescent; }
  int Em() const { return m_nEm; }

 private:
  FontFace() = default;
  void ApplyStyles();

  FT_Face m_face = nullptr;                       // the FreeType face, sized to m_nEm
  int m_nEm = 0;                                  // em height in pixels
  bool m_bEmbolden = false;                       // thicken strokes (bold asked, face is regular)
  bool m_bOblique = false;                        // slant (italic asked, face is upright)
  int m_nAscent = 0;                              // pixels above the baseline
  int m_nDescent = 0;                             // pixels below the baseline
  std::unordered_map<FT_UInt, Glyph> m_glyphs;    // rendered glyphs by index
};

// Em height in pixels for a face file's design metrics and a LOGFONT height.
int EmForCellHeight(const std::string& file, int index, int cellHeight);

}  // namespace kestu
