/*
 * Opens font files through FreeType at one pixel size and turns glyph indices into cached coverage
 * bitmaps or unhinted outlines. Open fixes the size, styles and cell metrics once. Render and
 * LoadOutline then load into the face's single glyph slot, so an outline pointer holds good only
 * until the next load on that face, while rendered glyphs are copied out into m_glyphs.
 */
#include "platform/gdi/FontFace.h"

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

namespace kestu {
namespace {

// The library is created once, on first use; a failed start is not retried, so callers test for
// null.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    return lib;
  }();
  return library;
}

// Design ascent and descent in font units: the Windows metrics of the OS/2 table, else the horizontal header.
void DesignExtent(FT_Face face, long* ascent, long* descent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    *ascent = os2->usWinAscent;
    *descent = os2->usWinDescent;
  } else {
    *ascent = face->ascender;
    *descent = -face->descender;
  }
}

}  // namespace

std::shared_ptr<FontFace> FontFace::Open(const std::string& file, int index, int em, bool embolden, bool oblique) {
  std::shared_ptr<FontFace> face(new FontFace());
  if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face->m_face) != 0) return nullptr;
  face->m_nEm = std::max(em, 1);
  face->m_bEmbolden = embolden;
  face->m_bOblique = oblique;
  if (FT_IS_SCALABLE(face->m_face)) {
    FT_Set_Pixel_Sizes(face->m_face, 0, face->m_nEm);
    long ascent = 0, descent = 0;
    DesignExtent(face->m_face, &ascent, &descent);
    // Scales font units to pixels: an ascent of 1854 in a 2048-unit em at em 20 gives 18.1, stored
    // as 18.
    double scale = static_cast<double>(face->m_nEm) / face->m_face->units_per_EM;
    face->m_nAscent = static_cast<int>(std::lround(ascent * scale));
    face->m_nDescent = static_cast<int>(std::lround(descent * scale));
  } else if (face->m_face->num_fixed_sizes > 0) {
    // A bitmap-only face takes its first fixed size whatever em was asked for, and its metrics
    // come from that size.
    FT_Select_Size(face->m_face, 0);
    face->m_nAscent = static_cast<int>(face->m_face->size->metrics.ascender >> 6);
    face->m_nDescent = static_cast<int>(-face->m_face->size->metrics.descender >> 6);
  }
  return face;
}

FontFace::~FontFace() {
  if (m_face) FT_Done_Face(m_face);
}

// Works on whatever the slot holds, so it must run after a load and before rendering or reading
// the outline.
void FontFace::ApplyStyles() {
  if (m_bEmbolden) FT_GlyphSlot_Embolden(m_face->glyph);
  if (m_bOblique) FT_GlyphSlot_Oblique(m_face->glyph);
}

const Glyph& FontFace::Render(FT_UInt index) {
  auto found = m_glyphs.find(index);
  if (found != m_glyphs.end()) return found->second;
  // The entry is made before loading, so a glyph that fails stays cached as empty with zero
  // advance.
  Glyph& glyph = m_glyphs[index];
  if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_LIGHT) != 0) return glyph;
  ApplyStyles();
  if (FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  FT_GlyphSlot slot = m_face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // Rounds 26.6 to whole pixels: 467 (7.3 pixels) plus 32, shifted by 6, gives 7.
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bm.width);
  glyph.height = static_cast<int>(bm.rows);
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
  for (int y = 0; y < glyph.height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      // Mono rows pack eight pixels to a byte, leftmost in the high bit: x = 10 reads byte 1,
      // shifted right by 5.
      uint8_t value = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
      glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
    }
  }
  return glyph;
}

FT_Outline* FontFace::LoadOutline(FT_UInt index, FT_Glyph_Metrics* metrics) {
  if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return nullptr;
  if (m_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  ApplyStyles();
  if (metrics) *metrics = m_face->glyph->metrics;
  if (metrics) metrics->horiAdvance = m_face->glyph->advance.x;
  return &m_face->glyph->outline;
}

// Inverts the scaling in Open: a cell of 32 with 2048 units per em and an extent of 2350 gives em
// 28.
int EmForCellHeight(const std::string& file, int index, int cellHeight) {
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face) != 0) return cellHeight;
  long ascent = 0, descent = 0;
  DesignExtent(face, &ascent, &descent);
  int em = cellHeight;
  if (ascent + descent > 0 && face->units_per_EM > 0)
    em = static_cast<int>(std::lround(static_cast<double>(cellHeight) * face->units_per_EM / (ascent + descent)));
  FT_Done_Face(face);
  return std::max(em, 1);
}

}  // namespace kestu
