/*
 * Checks the media type table at fixed rows, and the lookup that takes a file name to its row.
 * FindMediaType matches the ending without regard to case, including a double one such as MP3.NED,
 * and the row's dwKind then tells audio from video.
 */
#include "library/MediaTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The index does not tell the kind: row 31 is audio and row 32 video, yet FLAC at row 57 is audio
// again. A row inserted ahead of these shifts them and fails the test.
TEST(MediaTypesTest, TableHasItsRowsInOrder) {
  EXPECT_EQ(std::u16string(kMediaTypes[0].szExt), u"MID");
  EXPECT_EQ(std::u16string(kMediaTypes[31].szExt), u"WAV.MS");
  EXPECT_EQ(kMediaTypes[31].dwKind, kMediaKindAudio);
  EXPECT_EQ(std::u16string(kMediaTypes[32].szExt), u"M2V");
  EXPECT_EQ(kMediaTypes[32].dwKind, kMediaKindVideo);
  EXPECT_EQ(std::u16string(kMediaTypes[56].szExt), u"WMV.MS");
  EXPECT_EQ(std::u16string(kMediaTypes[57].szExt), u"FLAC");
  EXPECT_EQ(std::u16string(kMediaTypes[kMediaTypeCount - 1].szExt), u"M4V.MS");
}

// NED or MS counts only right after a media ending, and only once: song.mp3.ms gives MP3.MS, while
// a.txt.ned and a.avi.ned.ms give null.
TEST(MediaTypesTest, FileNamesFindTheirRow) {
  const struct {
    const char16_t* name;
    const char16_t* ext;  // null: not a media file
  } cases[] = {
      {u"song.MP3", u"MP3"},        {u"song.mp3.NED", u"MP3.NED"}, {u"song.mp3.ms", u"MP3.MS"},
      {u"movie.MPEG.ms", u"MPEG.MS"}, {u"x.mpeg", u"MPEG"},        {u"clip.avi.ms", u"AVI.MS"},
      {u"a.b.c.aiff", u"AIFF"},      {u"t.Ts", u"TS"},             {u"a.txt", nullptr},
      {u"a.ned", nullptr},           {u"notes.ms", nullptr},       {u"noext", nullptr},
      {u".ned", nullptr},            {u"song.mp3.nedx", nullptr},  {u"song.mp3.msc", nullptr},
      {u"mp3", nullptr},             {u"a.", nullptr},             {u"", nullptr},
      {u"a.txt.ned", nullptr},       {u"a.avi.ned.ms", nullptr},
      {u"a.flac", u"FLAC"},          {u"a.Flac.NED", u"FLAC.NED"}, {u"b.m4a", u"M4A"},
      {u"b.m4a.ms", u"M4A.MS"},      {u"c.OPUS", u"OPUS"},         {u"c.opus.ned", u"OPUS.NED"},
      {u"v.webm", u"WEBM"},          {u"v.mka", u"MKA"},           {u"v.m4v", u"M4V"},
      {u"v.m4v.ned", u"M4V.NED"},    {u"v.m4v.ms", u"M4V.MS"},
      // Like MKV, the other Matroska endings have no protected forms.
      {u"v.webm.ned", nullptr},      {u"v.mka.ms", nullptr},       {u"v.mkv.ned", nullptr},
  };
  for (const auto& c : cases) {
    const MediaTypeRow* row = FindMediaType(c.name);
    if (!c.ext) {
      EXPECT_EQ(row, nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
      continue;
    }
    // Ends the test on a null row, since the next line reads through it.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::u16string(row->szExt), c.ext);
  }
  // A double ending keeps the kind of its plain form.
  EXPECT_EQ(FindMediaType(u"movie.MPEG.ms")->dwKind, kMediaKindVideo);
  EXPECT_EQ(FindMediaType(u"song.mp3.ms")->dwKind, kMediaKindAudio);
  for (const char16_t* name : {u"a.flac", u"a.m4a.ned", u"a.opus.ms"}) EXPECT_EQ(FindMediaType(name)->dwKind, kMediaKindAudio);
  for (const char16_t* name : {u"a.webm", u"a.mka", u"a.m4v.ms"}) EXPECT_EQ(FindMediaType(name)->dwKind, kMediaKindVideo);
  EXPECT_EQ(FindMediaType(nullptr), nullptr);
}

}  // namespace
