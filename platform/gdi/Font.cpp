/*
 * Creates font objects from a LOGFONT and finds their faces only when first needed. CreateFont
 * packs its arguments and goes through CreateFontIndirect, which registers the object.
 */
#include "platform/gdi/Font.h"

#include "platform/base/PlatformConfig.h"
#include "platform/gdi/FontSet.h"

#include <algorithm>

namespace kestu {

FontSet& FontObject::Faces() {
  // The set is looked up once and kept, so later changes to m_logFont would have no effect.
  if (!m_pSet) m_pSet = FontSet::ForLogFont(m_logFont);
  return *m_pSet;
}

std::string FontFamilyOf(HFONT font) {
  auto* object = Lookup<FontObject>(font);
  return object ? object->Faces().m_family : std::string();
}

FontObject* NewDefaultFont() {
  LOGFONT lf{};
  // A negative height asks for character height rather than cell height, here 13 units.
  lf.lfHeight = -13;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Returned unregistered; GetStockObject registers it.
  return new FontObject(lf);
}

int ScreenDpi() {
  long dpi = PlatformConfigInt("screen", "dpi", 96);
  // A setting outside 24 to 960, such as 0 or 2000, falls back to 96.
  return dpi >= 24 && dpi <= 960 ? static_cast<int>(dpi) : 96;
}

}  // namespace kestu

using namespace kestu;

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return nullptr;
  return static_cast<HFONT>(RegisterObject(new FontObject(*font)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Comparing with 0 first matters: 256 cast straight to a BYTE would become 0.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // At most LF_FACESIZE - 1 characters are copied, so the zeroed structure supplies the
  // terminator. A null face leaves the name empty.
  for (int i = 0; face && i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirect(&lf);
}
