#pragma once
// Fonts as GDI describes them (LOGFONT); the FreeType side is in FontSet.

#include "platform/base/Types.h"
#include "platform/gdi/GdiObject.h"

#include <memory>
#include <string>

inline constexpr int LF_FACESIZE = 32;
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;

struct LOGFONT {
  LONG lfHeight;  // negative: character height in pixels; positive: cell height; 0: default
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};

HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCWSTR face);

namespace kestu {

class FontSet;

class FontObject : public GdiObject {
 public:
  static constexpr GdiKind kKind = GdiKind::Font;
  explicit FontObject(const LOGFONT& font) : GdiObject(kKind), m_logFont(font) {}
  // The faces and glyphs for this font, found on first use.
  FontSet& Faces();

  LOGFONT m_logFont;                 // as the caller described it
  std::shared_ptr<FontSet> m_pSet;   // resolved faces, shared with equal fonts; null until first use
};

// The installed family a font's face name resolved to; empty for a bad handle.
std::string FontFamilyOf(HFONT font);
// The font a new DC starts with.
FontObject* NewDefaultFont();
// Screen pixels per inch: [screen] dpi, 96 by default.
int ScreenDpi();

}  // namespace kestu
