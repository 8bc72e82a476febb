/*
 * Turns Matroska codec ids and numeric audio format tags into display names by scanning two
 * constant tables from the top. Each codec row carries its own kind of comparison, which Matches
 * applies, so a narrow row has to stand above a broader one that also covers it. The names are
 * string literals, so the pointers handed out stay valid and must not be freed.
 */
#include "mediainfo/MediaCodecNames.h"

#include <cstring>

namespace {

enum class Test { kEquals, kBeginsWith, kContains };

struct CodecRow {
  Test test;
  const char* id;
  MediaKind kind;
  LPCWSTR name;
};

// Tested in this order; the first hit wins.
constexpr CodecRow kCodecTable[] = {
    {Test::kEquals, "V_MS/VFW/FOURCC", MediaKind::kVideo, u"MPEG-4 XVID"},
    {Test::kEquals, "V_MPEG4/ISO/AVC", MediaKind::kVideo, u"MPEG-4 AVC"},
    {Test::kBeginsWith, "V_MPEG4/ISO", MediaKind::kVideo, u"MPEG-4"},
    {Test::kEquals, "V_MPEG4/MS/V3", MediaKind::kVideo, u"MPEG-4 V3"},
    {Test::kEquals, "V_MPEG1", MediaKind::kVideo, u"MPEG-1"},
    {Test::kEquals, "V_MPEG2", MediaKind::kVideo, u"MPEG-2"},
    {Test::kEquals, "V_MJPEG", MediaKind::kVideo, u"MJPEG"},
    {Test::kEquals, "A_MPEG/L1", MediaKind::kAudio, u"MPEG Layer I"},
    {Test::kEquals, "A_MPEG/L2", MediaKind::kAudio, u"MPEG Layer II"},
    {Test::kEquals, "A_MPEG/L3", MediaKind::kAudio, u"MPEG Layer III"},
    {Test::kEquals, "A_PCM/INT/LIT", MediaKind::kAudio, u"PCM"},
    {Test::kEquals, "A_DTS", MediaKind::kAudio, u"AC-3"},
    {Test::kContains, "A_AC3", MediaKind::kAudio, u"AC-3, 2000"},
    {Test::kContains, "A_AAC", MediaKind::kAudio, u"AAC"},
    {Test::kEquals, "A_VORBIS", MediaKind::kAudio, u"OGG"},
    {Test::kEquals, "A_QUICKTIME/QDM2", MediaKind::kAudio, u"QuickTime/QDM2"},
};

struct FormatTagRow {
  WORD tag;
  LPCWSTR name;
};

constexpr FormatTagRow kFormatTags[] = {
    {0x0001, u"PCM"},
    {0x0002, u"ADPCM"},
    {0x0050, u"MPEG Layer II"},
    {0x0055, u"MPEG Layer III"},
    {0x0092, u"AC3"},
    {0x0161, u"Windows Media Audio, 0161"},
    {0x2000, u"AC-3, 2000"},
};

bool Matches(const CodecRow& row, const char* id) {
  switch (row.test) {
    case Test::kEquals: return std::strcmp(id, row.id) == 0;
    // The terminator is left out of the compared length, so V_MPEG4/ISO/ASP hits the V_MPEG4/ISO
    // row, while V_MPEG4/ISO/AVC is already taken by the exact row above it.
    case Test::kBeginsWith: return std::strncmp(id, row.id, std::strlen(row.id)) == 0;
    case Test::kContains: return std::strstr(id, row.id) != nullptr;
  }
  return false;
}

}  // namespace

MediaKind LookUpMatroskaCodec(const char* codecId, LPCWSTR* ppName) {
  if (!codecId) return MediaKind::kNone;
  for (const CodecRow& row : kCodecTable) {
    if (!Matches(row, codecId)) continue;
    // A null ppName asks for the kind alone.
    if (ppName) *ppName = row.name;
    return row.kind;
  }
  return MediaKind::kNone;
}

LPCWSTR AudioFormatTagName(WORD formatTag) {
  for (const FormatTagRow& row : kFormatTags)
    if (row.tag == formatTag) return row.name;
  // Not null, so a caller can copy or measure the result without a check.
  return u"";
}
