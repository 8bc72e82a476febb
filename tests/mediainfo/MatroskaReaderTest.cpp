/*
 * Builds small Matroska files in memory, writes them to disk, opens them with the reader and
 * checks either the exact error text or the parsed tracks and segment fields. Most cases start
 * from a header and a segment with info, tracks and a cluster, and change one thing. Open returns
 * the file, the reader and the error text as one object, which closes the reader when it goes out
 * of scope.
 */
#include "foundation/CEkBufferedFile.h"
#include "mediainfo/MatroskaReader.h"
#include "tests/mediainfo/EbmlWriter.h"
#include "tests/mediainfo/HomeFile.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ebml;

namespace {

// The destructor body runs before the members are destroyed, so the reader is closed while its
// file object still exists. After a failed open the reader is null and is passed on as such.
struct Opened {
  CEkBufferedFile file;
  MatroskaReader* reader = nullptr;
  char error[128] = {};
  ~Opened() { CloseMatroskaReader(&file, reader); }
};

// Each call overwrites the same hand.mkv, so finish reading from one result before opening the
// next. The object lives on the heap because the reader is given the address of its file, which
// must not move.
std::unique_ptr<Opened> Open(const Bytes& bytes, unsigned flags = 0) {
  auto opened = std::make_unique<Opened>();
  std::u16string path = test::WriteHomeFile("hand.mkv", bytes);
  EXPECT_EQ(opened->file.Open(path.c_str()), 1);
  opened->reader = OpenMatroskaReader(&opened->file, flags, opened->error);
  return opened;
}

// The default duration is in nanoseconds: 40000000 is 40 ms a frame, or 25 frames a second.
Bytes OneVideoTrack() { return Tracks({VideoTrack(1, "V_MPEG4/ISO/AVC", 640, 360, 40000000)}); }

// Joins the entries in a loop because Tracks takes an initializer list, whose length is fixed in
// the source. Track numbers run from 1 to count.
Bytes ManyTracks(int count) {
  Bytes entries;
  for (int i = 1; i <= count; ++i) entries += VideoTrack(i, "V_MJPEG", 16, 16, 0);
  return Element(0x1654AE6B, entries);
}

Bytes Void(size_t size) { return Element(0xEC, Bytes(size, '\0')); }

// A SeekHead entry: the id of the element named and its position from the segment start.
Bytes Seek(uint32_t id, uint64_t position) { return Master(0x4DBB, {Element(0x53AB, Id(id)), UInt(0x53AC, position)}); }

// One broken file: a name for the failure trace, the bytes, and the message the reader must give
// word for word.
struct RejectCase {
  const char* name;
  Bytes bytes;
  const char* error;
};

}  // namespace

TEST(MatroskaReader, RejectsFilesItCannotRead) {
  // A bit depth of 0 is refused here because of the writing application named in the info; the
  // same track is accepted further down under another name.
  const Bytes audioBitDepth0 = AudioTrack(1, "A_PCM/INT/LIT", {UInt(0x6264, 0)});
  // Some cases sit right at a limit: 33 tracks fail where 32 pass below, and 262145 bytes of codec
  // private data is one more than 256 KiB. The AVI case passes its length because the literal
  // contains zero bytes. The cut tags claim 64 bytes, but only an empty 10-byte element follows;
  // that file has no cluster either, yet the tags error must be the one reported.
  const RejectCase cases[] = {
      {"empty", "", "Unexpected EOF at start of file"},
      {"an AVI", Bytes("RIFF\x10\0\0\0AVI LIST", 16), "First element in file is not EBML"},
      {"webm", Header("webm") + Segment({Info(), OneVideoTrack(), Cluster()}), "Unsupported DocType: webm"},
      {"newer EBML", Master(0x1A45DFA3, {UInt(0x42F7, 2)}) + Segment({}), "File requires version 2 EBML parser"},
      {"newer Matroska", Master(0x1A45DFA3, {String(0x4282, "matroska"), UInt(0x4285, 5)}) + Segment({}),
       "File requires version 5 Matroska parser"},
      {"no segment", Header() + Void(4), "No segments found in the file"},
      {"no cluster", Header() + Segment({Info(), OneVideoTrack()}), "Couldn't find any Clusters"},
      {"no tracks", Header() + Segment({Info(), Cluster()}), "Couldn't find Tracks"},
      {"no info", Header() + Segment({OneVideoTrack(), Cluster()}), "Couldn't find SegmentInfo"},
      {"33 tracks", Header() + Segment({Info(), ManyTracks(33), Cluster()}), "Too many tracks."},
      {"zero timecode scale", Header() + Segment({Master(0x1549A966, {UInt(0x2AD7B1, 0)}), OneVideoTrack(), Cluster()}),
       "Segment timecode scale is zero"},
      {"track without codec", Header() + Segment({Info(), Tracks({Master(0xAE, {UInt(0xD7, 1), UInt(0x83, 1)})}), Cluster()}),
       "Track has no Codec ID"},
      {"two codec ids",
       Header() + Segment({Info(), Tracks({Master(0xAE, {UInt(0x83, 1), String(0x86, "V_MJPEG"), String(0x86, "V_MJPEG")})}),
                           Cluster()}),
       "Duplicate CodecID"},
      {"track type 0", Header() + Segment({Info(), Tracks({Master(0xAE, {UInt(0x83, 0), String(0x86, "V_MJPEG")})}), Cluster()}),
       "Invalid track type: 0"},
      {"huge codec private",
       Header() + Segment({Info(), Tracks({Master(0xAE, {UInt(0x83, 1), String(0x86, "V_MJPEG"), Element(0x63A2, Bytes(262145, 'x'))})}),
                           Cluster()}),
       "CodecPrivate is too large: 262145"},
      {"bit depth 0 from another writer", Header() + Segment({Info("mkvmerge v9"), Tracks({audioBitDepth0}), Cluster()}),
       "Invalid BitDepth: 0"},
      {"unknown size below the segment",
       Header() + Segment({Id(0x1549A966) + UnknownSize() + UInt(0x2AD7B1, 1000000), OneVideoTrack(), Cluster()}),
       "Unspecified element size is not supported here."},
      {"cue for a missing track",
       Header() + Segment({Info(), OneVideoTrack(),
                           Master(0x1C53BB6B, {Master(0xBB, {UInt(0xB3, 0), Master(0xB7, {UInt(0xF7, 7), UInt(0xF1, 0)})})}),
                           Cluster()}),
       "CueTrack points to an invalid track: 7"},
      {"tags cut by the end of the file",
       Header() + Segment({Info(), OneVideoTrack(), Id(0x1254C367) + Size(64) + Master(0x7373, {})}),
       "Unexpected EOF while reading EBML container"},
      {"float of 3 bytes",
       Header() + Segment({Master(0x1549A966, {Element(0x4489, Bytes(3, '\0'))}), OneVideoTrack(), Cluster()}),
       "Invalid float size in readFloat: 3"},
  };
  for (const RejectCase& c : cases) {
    // Adds the case name to a failure. The EXPECT checks let the remaining cases run after one
    // fails.
    SCOPED_TRACE(c.name);
    auto opened = Open(c.bytes);
    EXPECT_EQ(opened->reader, nullptr);
    EXPECT_STREQ(opened->error, c.error);
  }
}

TEST(MatroskaReader, ReadsTracksWithTheirDefaults) {
  // The padding between info and tracks must be stepped over, and the three tracks each leave out
  // different fields.
  Bytes file = Header() + Segment({Info(), Void(100),
                                   Tracks({VideoTrack(1, "V_MPEG4/ISO/AVC", 1280, 720, 0),
                                           AudioTrack(2, "A_AAC/MPEG2/LC", {}),
                                           AudioTrack(3, "A_AC3", {Float(0xB5, 44100.0), UInt(0x9F, 6)})}),
                                   Cluster(1000, 5)});
  auto opened = Open(file);
  ASSERT_NE(opened->reader, nullptr) << opened->error;
  ASSERT_EQ(GetTrackCount(opened->reader), 3);
  // Index 3 equals the track count and -1 lies below the range; both ends must give null.
  EXPECT_EQ(GetTrackInfo(opened->reader, 3), nullptr);
  EXPECT_EQ(GetTrackInfo(opened->reader, -1), nullptr);

  const MatroskaTrackInfo* video = GetTrackInfo(opened->reader, 0);
  EXPECT_EQ(video->CodecID, "V_MPEG4/ISO/AVC");
  EXPECT_EQ(video->Video.PixelWidth, 1280u);
  // No display size is written, so it must follow the pixel height. The language is not written
  // either and falls back to "eng".
  EXPECT_EQ(video->Video.DisplayHeight, 720u);
  EXPECT_EQ(video->DefaultDuration, 0u);
  EXPECT_EQ(video->Language, "eng");

  const MatroskaTrackInfo* plain = GetTrackInfo(opened->reader, 1);
  // This track's audio master is empty, so 8000 Hz and one channel are defaults.
  EXPECT_EQ(plain->Audio.SamplingFreq, 8000.0);
  EXPECT_EQ(plain->Audio.Channels, 1u);
  const MatroskaTrackInfo* surround = GetTrackInfo(opened->reader, 2);
  EXPECT_EQ(surround->Audio.SamplingFreq, 44100.0);
  // The output rate is not written and must follow the sampling rate.
  EXPECT_EQ(surround->Audio.OutputSamplingFreq, 44100.0);
  EXPECT_EQ(surround->Audio.Channels, 6u);

  MatroskaSegmentInfo info{};
  GetSegmentInfo(opened->reader, &info);
  // The first timecode stays in the file's own units, 1000 + 5, while the duration is multiplied
  // by the timecode scale: 2000 units of 1000000 ns are 2 seconds.
  EXPECT_EQ(info.FirstTimecode, 1005);
  EXPECT_DOUBLE_EQ(info.Duration, 2000.0 * 1000000);
  // The file is left at the first cluster.
  EXPECT_EQ(opened->file.GetPosition(), info.FirstCluster);
}

TEST(MatroskaReader, AcceptsOddFilesThatRealWritersMake) {
  Bytes audioBitDepth0 = AudioTrack(1, "A_PCM/INT/LIT", {UInt(0x6264, 0)});
  // Put together by hand because Element writes the real size. A segment of unknown size has to be
  // read without a stated end.
  Bytes unknownSizeSegment = Id(0x18538067) + UnknownSize() + Info() + OneVideoTrack() + Cluster();
  struct {
    const char* name;
    Bytes bytes;
    int tracks;
  } cases[] = {
      {"bit depth 0 from AVI-Mux GUI", Header() + Segment({Info("AVI-Mux GUI 1.17.8"), Tracks({audioBitDepth0}), Cluster()}), 1},
      {"segment of unknown size", Header() + unknownSizeSegment, 1},
      {"32 tracks", Header() + Segment({Info(), ManyTracks(32), Cluster()}), 32},
      {"tracks after the cluster", Header() + Segment({Info(), Cluster(), OneVideoTrack()}), 1},
      {"void before the segment", Header() + Void(10) + Segment({Info(), OneVideoTrack(), Cluster()}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = Open(c.bytes);
    // An ASSERT, because the next line uses the reader; a failure here also ends the remaining
    // cases.
    ASSERT_NE(opened->reader, nullptr) << opened->error;
    EXPECT_EQ(GetTrackCount(opened->reader), c.tracks);
  }
}

// The SeekHead leads to elements stored after a long run of padding; the walk does not read the padding.
TEST(MatroskaReader, FollowsTheSeekHead) {
  // The parts are kept as separate strings because their sizes give the positions written into the
  // SeekHead.
  Bytes info = Info();
  Bytes tracks = OneVideoTrack();
  Bytes cues = Master(0x1C53BB6B, {Master(0xBB, {UInt(0xB3, 0), Master(0xB7, {UInt(0xF7, 1), UInt(0xF1, 0)})})});
  Bytes cluster = Cluster(7, 0);
  // Layout inside the segment: SeekHead, Void, Info, Tracks, Cues, Cluster. The SeekHead has a fixed size.
  auto seekHead = [&](uint64_t base) {
    // Base is where Info starts, and each later target adds the sizes of the elements before it.
    return Master(0x114D9B74, {Seek(0x1549A966, base), Seek(0x1654AE6B, base + info.size()),
                               Seek(0x1C53BB6B, base + info.size() + tracks.size()),
                               Seek(0x1F43B675, base + info.size() + tracks.size() + cues.size())});
  };
  Bytes padding = Void(20000);
  // Measuring with base 0 works because positions take eight bytes whatever their value. The
  // SeekHead is 180 bytes and the padding element 20009, so Info starts at 20189. Positions count
  // from the start of the segment's content, so the file header and the segment's own id and size
  // are left out.
  uint64_t base = seekHead(0).size() + padding.size();
  Bytes file = Header() + Segment({seekHead(base), padding, info, tracks, cues, cluster});
  // Avoiding seeks may change the way through the file but not the result.
  for (unsigned flags : {0u, kMatroskaAvoidSeeks}) {
    SCOPED_TRACE(flags);
    auto opened = Open(file, flags);
    ASSERT_NE(opened->reader, nullptr) << opened->error;
    MatroskaSegmentInfo segment{};
    GetSegmentInfo(opened->reader, &segment);
    EXPECT_EQ(segment.CuePoints, 1);
    EXPECT_EQ(segment.FirstTimecode, 7);
    EXPECT_EQ(GetTrackCount(opened->reader), 1);
  }

  // A SeekHead that points into the padding: the walk finds the elements anyway.
  Bytes misled = Header() + Segment({Master(0x114D9B74, {Seek(0x1549A966, base), Seek(0x1654AE6B, 40),
                                                         Seek(0x1C53BB6B, 41), Seek(0x1F43B675, 42)}),
                                     padding, info, tracks, cues, cluster});
  // Only the Info position is right in this file, so the tracks must be found without help from
  // the SeekHead.
  auto found = Open(misled);
  ASSERT_NE(found->reader, nullptr) << found->error;
  EXPECT_EQ(GetTrackCount(found->reader), 1);

  // A SeekHead that names itself as the next one ends in failure, not in a loop.
  Bytes self = Header() + Segment({Master(0x114D9B74, {Seek(0x114D9B74, 0)}), info, tracks, cluster});
  // Position 0 is the start of the segment's content, which is this SeekHead itself. Only the
  // failure is checked, not its text.
  auto looped = Open(self);
  EXPECT_EQ(looped->reader, nullptr);
}

TEST(MatroskaReader, ValidatesChaptersTagsAndAttachments) {
  // The second chapter atom is nested inside the first, and both count, hence 2 chapters below.
  Bytes chapters = Master(0x1043A770, {Master(0x45B9, {Master(0xB6, {UInt(0x73C4, 1), UInt(0x91, 0),
                                                                      Master(0x80, {String(0x85, "Intro")}),
                                                                      Master(0xB6, {UInt(0x91, 5)})})})});
  Bytes tags = Master(0x1254C367, {Master(0x7373, {Master(0x63C0, {UInt(0x68CA, 50)}),
                                                   Master(0x67C8, {String(0x45A3, "TITLE"), String(0x4487, "x")})})});
  Bytes attachments = Master(0x1941A469, {Master(0x61A7, {String(0x466E, "cover.jpg"), String(0x4660, "image/jpeg"),
                                                          Element(0x465C, Bytes(5000, 'j')), UInt(0x46AE, 9)})});
  auto opened = Open(Header() + Segment({Info(), OneVideoTrack(), chapters, tags, attachments, Cluster()}));
  ASSERT_NE(opened->reader, nullptr) << opened->error;
  MatroskaSegmentInfo info{};
  GetSegmentInfo(opened->reader, &info);
  EXPECT_EQ(info.Chapters, 2);
  EXPECT_EQ(info.Tags, 1);
  EXPECT_EQ(info.Attachments, 1);

  // A chapter string element with an integer inside a master of nested atoms past any sane depth.
  Bytes deep = String(0x85, "x");
  // Each turn wraps the previous bytes in one more chapter atom, 40 levels in all. The open must
  // fail on this nesting.
  for (int i = 0; i < 40; ++i) deep = Element(0xB6, deep);
  auto nested = Open(Header() + Segment({Info(), OneVideoTrack(), Master(0x1043A770, {Element(0x45B9, deep)}), Cluster()}));
  EXPECT_EQ(nested->reader, nullptr);
}
