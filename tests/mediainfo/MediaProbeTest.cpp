/*
 * Runs the media probe on real files and on Matroska files built in memory, and compares the video
 * and audio records it fills with expected values. The tests give ProbeMediaFile a file path and
 * two fresh records, then check its result, 1 for a described file and 0 for a rejected one,
 * before or together with the fields. Real fixtures cover whole and cut files, while built ones
 * vary just the codec id and frame duration. The last test calls the codec name lookups directly,
 * with no file involved.
 */
#include "mediainfo/CEkAudioInfo2.h"
#include "mediainfo/CEkVideoInfo2.h"
#include "mediainfo/MediaCodecNames.h"
#include "mediainfo/MediaProbe.h"
#include "platform/base/WideText.h"
#include "tests/mediainfo/EbmlWriter.h"
#include "tests/mediainfo/HomeFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::string Narrow(const WCHAR* text) { return kestu::WideToUtf8(text); }

// The frame rate as the media info panel shows it.
std::string Fps(double rate) {
  // Rounding to two decimals lets a rate such as 23.976 be compared as "23.98" instead of by exact
  // floating-point equality.
  char text[32];
  std::snprintf(text, sizeof text, "%.02f", rate);
  return text;
}

// Binary mode keeps the bytes unchanged. A fixture that cannot be opened yields an empty string,
// so callers must check the size.
std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(KESTU_TEST_DATA) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// An empty name or a zero marks what the probe is expected to leave unset, such as the video
// fields of a file without a video track. The WAV case fixes that another RIFF file is accepted as
// "AVI" with no stream details.
TEST(MediaProbe, DescribesFilesFromRealMuxers) {
  struct {
    const char* file;
    const char* container;
    const char* videoCodec;
    int width, height;
    const char* fps;
    const char* audioCodec;
    int channels;
    double rate, bitRate;
  } cases[] = {
      {"h264-aac.mkv", "MKV", "MPEG-4 AVC", 1280, 720, "23.98", "AAC", 2, 48000, 0},
      {"mpeg4-ac3.mkv", "MKV", "MPEG-4", 320, 240, "25.00", "AC-3, 2000", 2, 48000, 0},
      {"dts.mkv", "MKV", "", 0, 0, "0.00", "AC-3", 2, 48000, 0},
      {"gst-h264-vorbis.mkv", "MKV", "MPEG-4 AVC", 176, 144, "25.00", "OGG", 1, 44100, 0},
      {"xvid-mp3.avi", "AVI", "XVID", 320, 240, "25.00", "MPEG Layer III", 2, 44100, 128000},
      {"opencv-xvid.avi", "AVI", "XVID", 320, 240, "12.00", "", 0, 0, 0},
      {"tone.wav", "AVI", "", 0, 0, "0.00", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::u16string path = test::CopyFixture(std::string("mediainfo/") + c.file);
    CEkVideoInfo2 video;
    CEkAudioInfo2 audio;
    // A failed ASSERT leaves the whole test, so the cases after it do not run.
    ASSERT_EQ(ProbeMediaFile(&video, path.c_str(), &audio), 1);
    EXPECT_EQ(Narrow(video.m_szContainer), c.container);
    EXPECT_EQ(Narrow(video.m_szCodec), c.videoCodec);
    EXPECT_EQ(video.m_iWidth, c.width);
    EXPECT_EQ(video.m_iHeight, c.height);
    EXPECT_EQ(Fps(video.m_dFrameRate), c.fps);
    EXPECT_EQ(Narrow(audio.m_szCodec), c.audioCodec);
    EXPECT_EQ(audio.m_iChannels, c.channels);
    EXPECT_EQ(audio.m_dSamplingRate, c.rate);
    EXPECT_EQ(audio.m_dBitRate, c.bitRate);
  }
}

TEST(MediaProbe, RejectsOtherFilesAndKeepsTheAudioRecord) {
  for (const char* file : {"tone.mp3", "clip.wmv"}) {
    SCOPED_TRACE(file);
    std::u16string path = test::CopyFixture(std::string("mediainfo/") + file);
    CEkVideoInfo2 video;
    CEkAudioInfo2 audio;
    // The records start with recognisable values, so a cleared field can be told from one that was
    // never written: a rejected file must empty the video record but leave the audio record as it
    // was.
    kestu::WideCopy(video.m_szCodec, CEkVideoInfo2::kTextCapacity, u"stale");
    video.m_iWidth = 5;
    kestu::WideCopy(audio.m_szCodec, CEkAudioInfo2::kTextCapacity, u"kept");
    audio.m_iChannels = 2;
    EXPECT_EQ(ProbeMediaFile(&video, path.c_str(), &audio), 0);
    EXPECT_EQ(Narrow(video.m_szCodec), "");
    EXPECT_EQ(video.m_iWidth, 0);
    EXPECT_EQ(Narrow(audio.m_szCodec), "kept");
    EXPECT_EQ(audio.m_iChannels, 2);
  }
  CEkVideoInfo2 video;
  CEkAudioInfo2 audio;
  EXPECT_EQ(ProbeMediaFile(&video, u"C:\\missing.mkv", &audio), 0);
}

// Every cut of a real AVI either fails cleanly or describes what its headers still hold.
TEST(MediaProbe, CutAviFilesEndTheProbe) {
  std::string avi = ReadFixture("mediainfo/xvid-mp3.avi");
  // The longest cut below is 300 bytes, so this guarantees that every case really shortens the
  // file.
  ASSERT_GT(avi.size(), 400u);
  // A RIFF header takes 12 bytes: 7 and 11 end inside it, 12 ends right after it, and 0 gives an
  // empty file.
  for (size_t length : {0, 7, 11, 12, 30, 80, 150, 200, 300}) {
    SCOPED_TRACE(length);
    std::u16string path = test::WriteHomeFile("cut.avi", avi.substr(0, length));
    CEkVideoInfo2 video;
    CEkAudioInfo2 audio;
    EXPECT_EQ(ProbeMediaFile(&video, path.c_str(), &audio), 0);
    EXPECT_EQ(Narrow(video.m_szContainer), "");
  }
}

TEST(MediaProbe, MatroskaFrameRatesAndCodecNames) {
  using namespace ebml;
  struct {
    const char* codec;
    uint64_t defaultDuration;
    const char* name;
    const char* fps;
  } cases[] = {
      {"V_MPEG4/ISO/AVC", 41708333, "MPEG-4 AVC", "23.98"},
      {"V_MPEG4/ISO/ASP", 40000000, "MPEG-4", "25.00"},
      {"V_MS/VFW/FOURCC", 33366666, "MPEG-4 XVID", "29.97"},
      {"V_MPEG2", 0, "MPEG-2", "0.00"},
      // Nanoseconds per frame are taken as 32 bits; a value that is not positive there gives 0.
      {"V_MJPEG", 0x100000000ull, "MJPEG", "0.00"},
      {"V_MJPEG", 0xFFFFFFFFull, "MJPEG", "0.00"},
  };
  // The rate is 1,000,000,000 divided by the duration: 41708333 gives 23.976, shown as "23.98". A
  // duration of 0 must give 0.00. Of 0x100000000 the low 32 bits are 0, and 0xFFFFFFFF read as
  // signed is -1, so both also give 0.00.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    Bytes file = Header() + Segment({Info(), Tracks({VideoTrack(1, c.codec, 64, 48, c.defaultDuration)}), Cluster()});
    std::u16string path = test::WriteHomeFile("rate.mkv", file);
    CEkVideoInfo2 video;
    CEkAudioInfo2 audio;
    ASSERT_EQ(ProbeMediaFile(&video, path.c_str(), &audio), 1);
    EXPECT_EQ(Narrow(video.m_szCodec), c.name);
    EXPECT_EQ(Fps(video.m_dFrameRate), c.fps);
  }
}

TEST(MediaCodecNames, TableOrderAndFormatTags) {
  struct {
    const char* id;
    MediaKind kind;
    const char* name;
  } cases[] = {
      {"V_MS/VFW/FOURCC", MediaKind::kVideo, "MPEG-4 XVID"}, {"V_MPEG4/ISO/AVC", MediaKind::kVideo, "MPEG-4 AVC"},
      {"V_MPEG4/ISO/SP", MediaKind::kVideo, "MPEG-4"},       {"V_MPEG4/MS/V3", MediaKind::kVideo, "MPEG-4 V3"},
      {"V_MPEG1", MediaKind::kVideo, "MPEG-1"},              {"A_MPEG/L2", MediaKind::kAudio, "MPEG Layer II"},
      {"A_DTS", MediaKind::kAudio, "AC-3"},                  {"A_AC3/BSID9", MediaKind::kAudio, "AC-3, 2000"},
      {"A_AAC/MPEG4/LC/SBR", MediaKind::kAudio, "AAC"},      {"A_VORBIS", MediaKind::kAudio, "OGG"},
      {"A_QUICKTIME/QDM2", MediaKind::kAudio, "QuickTime/QDM2"}, {"v_mpeg1", MediaKind::kNone, ""},
      {"V_VP9", MediaKind::kNone, ""},                      {"A_DTS/EXPRESS", MediaKind::kNone, ""},
  };
  // Ids are matched with case, as "v_mpeg1" is unknown, and a known id with an unknown suffix,
  // "A_DTS/EXPRESS", does not fall back to "A_DTS".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Starting from empty text gives Narrow a valid string even if the lookup leaves the name
    // untouched for an unknown id.
    LPCWSTR name = u"";
    EXPECT_EQ(LookUpMatroskaCodec(c.id, &name), c.kind);
    EXPECT_EQ(Narrow(name), c.name);
  }
  // Numeric format tags have their own names: 0x0092 gives "AC3", without the hyphen used for
  // Matroska ids, and an unknown tag gives empty text.
  EXPECT_EQ(Narrow(AudioFormatTagName(0x0055)), "MPEG Layer III");
  EXPECT_EQ(Narrow(AudioFormatTagName(0x0161)), "Windows Media Audio, 0161");
  EXPECT_EQ(Narrow(AudioFormatTagName(0x0092)), "AC3");
  EXPECT_EQ(Narrow(AudioFormatTagName(0x00FF)), "");
}
