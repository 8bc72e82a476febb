// The Tracks element: one record per TrackEntry, with the checks that make a file unreadable.
#include "mediainfo/MatroskaIds.h"
#include "mediainfo/MatroskaParser.h"

namespace {

// In bytes, for both CodecPrivate and ContentCompSettings. It is compared with the declared size
// before reading, so a false size cannot cause a huge read.
constexpr uint64_t kMaxCodecPrivate = 262144;

// Compared rather than cast, so that a NaN or huge value from the file is harmless.
bool TruncatesToZero(double f) { return f > -1.0 && f < 1.0; }

}  // namespace

// Each entry is parsed into a local record and appended only on success, so m_tracks never holds a
// half-read track. One bad entry fails the whole element.
bool MatroskaParser::ParseTracks(int64_t end) {
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    if (id != kIdTrackEntry) {
      if (!m_s.Skip(size)) return false;
      continue;
    }
    // Tested before parsing, so a 33rd entry fails the open rather than being dropped.
    if (m_r.m_tracks.size() >= MatroskaReader::kMaxTracks) return m_s.Fail("Too many tracks.");
    MatroskaTrackInfo track;
    if (!ParseTrackEntry(childEnd, track)) return false;
    m_r.m_tracks.push_back(std::move(track));
    m_s.SeekTo(childEnd);
  }
  return !m_s.Failed();
}

// Children may come in any order, so required elements and defaults are settled after the loop.
// CodecID, Name, Language and CodecPrivate may appear once; for the other plain values a repeated
// element overwrites the earlier one.
bool MatroskaParser::ParseTrackEntry(int64_t end, MatroskaTrackInfo& track) {
  bool haveCodecId = false, haveName = false, haveLanguage = false, havePrivate = false;
  bool haveFreq = false, haveChannels = false;
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    uint64_t v = 0;
    bool ok = true;
    switch (id) {
      case kIdTrackNumber:
        ok = m_s.ReadUIntIn(size, 0, 255, v, "Track number is >255 (%d)");
        // Stored before ok is tested. After a failed read the value does not matter, because
        // ParseTracks then discards the record. The other cases rely on this too.
        track.Number = static_cast<unsigned>(v);
        break;
      case kIdTrackUID: ok = m_s.ReadUInt(size, track.UID); break;
      case kIdTrackType:
        ok = m_s.ReadUIntIn(size, 1, 254, v, "Invalid track type: %d");
        track.Type = static_cast<unsigned>(v);
        break;
      // Any nonzero value means true. When the element is absent the record's own default, true,
      // stays.
      case kIdFlagEnabled: ok = m_s.ReadUInt(size, v); track.Enabled = v != 0; break;
      case kIdFlagDefault: ok = m_s.ReadUInt(size, v); track.Default = v != 0; break;
      case kIdFlagLacing: ok = m_s.ReadUInt(size, v); track.Lacing = v != 0; break;
      case kIdDecodeAll: ok = m_s.ReadUInt(size, v); track.DecodeAll = v != 0; break;
      case kIdMinCache:
        ok = m_s.ReadUIntIn(size, 0, 0xFFFFFFFFu, v, "MinCache is too large");
        track.MinCache = static_cast<uint32_t>(v);
        break;
      case kIdMaxCache:
        ok = m_s.ReadUIntIn(size, 0, 0xFFFFFFFFu, v, "MaxCache is too large");
        track.MaxCache = static_cast<uint32_t>(v);
        break;
      case kIdDefaultDuration: ok = m_s.ReadUInt(size, track.DefaultDuration); break;
      case kIdTrackTimecodeScale: ok = m_s.ReadFloat(size, track.TimecodeScale); break;
      case kIdTrackOverlay:
        ok = m_s.ReadUIntIn(size, 0, 255, v, "Track number in TrackOverlay is too large: %d");
        track.TrackOverlay = static_cast<unsigned>(v);
        break;
      case kIdCodecId:
        // A flag is used rather than a test for an empty string, so a second CodecID is refused
        // even if the first one was empty.
        if (haveCodecId) return m_s.Fail("Duplicate CodecID");
        haveCodecId = true;
        ok = m_s.ReadString(size, track.CodecID, MatroskaReader::kTextCapacity);
        break;
      case kIdName:
        if (haveName) return m_s.Fail("Duplicate Track Name");
        haveName = true;
        ok = m_s.ReadString(size, track.Name, MatroskaReader::kTextCapacity);
        break;
      case kIdLanguage:
        if (haveLanguage) return m_s.Fail("Duplicate Track Language");
        haveLanguage = true;
        ok = m_s.ReadString(size, track.Language, MatroskaReader::kTextCapacity);
        break;
      case kIdCodecPrivate:
        if (havePrivate) return m_s.Fail("Duplicate CodecPrivate");
        havePrivate = true;
        // The size is 64 bits wide but the message prints an int, so anything above 0x7FFFFFFF is
        // shown as that maximum.
        if (size > kMaxCodecPrivate) return m_s.Fail("CodecPrivate is too large: %d", static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
        ok = m_s.ReadBytes(size, track.CodecPrivate);
        break;
      case kIdContentEncodings: ok = ParseContentEncodings(childEnd, track); break;
      case kIdVideo: ok = ParseVideo(childEnd, track); break;
      // The two flags come back to this method because the track type may follow the audio
      // element, and the audio defaults depend on the type.
      case kIdAudio: ok = ParseAudio(childEnd, track, haveFreq, haveChannels); break;
      default: ok = m_s.Skip(size);
    }
    if (!ok) return false;
    // Puts the stream at the end of this child even if a nested parser stopped elsewhere.
    m_s.SeekTo(childEnd);
  }
  if (m_s.Failed()) return false;
  if (!haveCodecId) return m_s.Fail("Track has no Codec ID");
  // The record starts out as "eng", so this matters when a Language element was present but empty.
  if (track.Language.empty()) track.Language = "eng";
  if (track.Type == 2) {
    // Audio defaults, whichever order the type and the audio element came in.
    if (!haveFreq) track.Audio.SamplingFreq = 8000.0;
    // The flags tell an absent value from a stored one: a frequency given as 0 stays 0, while a
    // missing one becomes 8000. With no output frequency either, the test below then copies 8000
    // there as well.
    if (!haveChannels) track.Audio.Channels = 1;
    if (TruncatesToZero(track.Audio.OutputSamplingFreq))
      track.Audio.OutputSamplingFreq = track.Audio.SamplingFreq;
  }
  return true;
}

// Reads the picture fields into track.Video and fills in the display size at the end, since the
// pixel size may come after it.
bool MatroskaParser::ParseVideo(int64_t end, MatroskaTrackInfo& track) {
  bool haveDisplayWidth = false, haveDisplayHeight = false;
  auto& video = track.Video;
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    uint64_t v = 0;
    bool ok = true;
    switch (id) {
      case kIdPixelWidth:
        ok = m_s.ReadUIntIn(size, 0, 0xFFFFFFFFu, v, "PixelWidth is too large");
        video.PixelWidth = static_cast<uint32_t>(v);
        break;
      case kIdPixelHeight:
        ok = m_s.ReadUIntIn(size, 0, 0xFFFFFFFFu, v, "PixelHeight is too large");
        video.PixelHeight = static_cast<uint32_t>(v);
        break;
      case kIdDisplayWidth:
        ok = m_s.ReadUIntIn(size, 0, 0xFFFFFFFFu, v, "DisplayWidth is too large");
        video.DisplayWidth = static_cast<uint32_t>(v);
        haveDisplayWidth = true;
        break;
      case kIdDisplayHeight:
        ok = m_s.ReadUIntIn(size, 0, 0xFFFFFFFFu, v, "DisplayHeight is too large");
        video.DisplayHeight = static_cast<uint32_t>(v);
        haveDisplayHeight = true;
        break;
      case kIdStereoMode:
        ok = m_s.ReadUIntIn(size, 0, 3, v, "Invalid stereo mode");
        video.StereoMode = static_cast<unsigned>(v);
        break;
      case kIdDisplayUnit:
        ok = m_s.ReadUIntIn(size, 0, 2, v, "Invalid DisplayUnit: %d");
        video.DisplayUnit = static_cast<unsigned>(v);
        break;
      case kIdAspectRatioType:
        ok = m_s.ReadUIntIn(size, 0, 2, v, "Invalid AspectRatioType: %d");
        video.AspectRatioType = static_cast<unsigned>(v);
        break;
      case kIdFlagInterlaced: ok = m_s.ReadUInt(size, v); video.Interlaced = v != 0; break;
      case kIdColourSpace:
        // This break leaves the switch, not the loop; the common test of ok below then returns
        // false. On success only the low 32 bits are kept.
        if (!(ok = m_s.ReadUInt(size, v))) break;
        video.ColourSpace = static_cast<uint32_t>(v);
        break;
      case kIdGammaValue: ok = m_s.ReadFloat(size, video.GammaValue); break;
      default: ok = m_s.Skip(size);
    }
    if (!ok) return false;
    m_s.SeekTo(childEnd);
  }
  if (m_s.Failed()) return false;
  // Each dimension falls back separately: 1920x1080 pixels with only a DisplayWidth of 1440 gives
  // 1440x1080. A display size given as 0 counts as given and is kept.
  if (!haveDisplayWidth) video.DisplayWidth = video.PixelWidth;
  if (!haveDisplayHeight) video.DisplayHeight = video.PixelHeight;
  return true;
}

// Does not apply the 8000 Hz and one channel defaults itself, but reports through haveFreq and
// haveChannels what was present, and ParseTrackEntry decides once the type is known.
bool MatroskaParser::ParseAudio(int64_t end, MatroskaTrackInfo& track, bool& haveFreq, bool& haveChannels) {
  auto& audio = track.Audio;
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t childEnd;
    if (!m_s.ReadHeader(id, size, childEnd)) return false;
    uint64_t v = 0;
    bool ok = true;
    switch (id) {
      case kIdSamplingFrequency:
        ok = m_s.ReadFloat(size, audio.SamplingFreq);
        haveFreq = true;
        break;
      case kIdOutputSamplingFrequency: ok = m_s.ReadFloat(size, audio.OutputSamplingFreq); break;
      case kIdChannels:
        ok = m_s.ReadUIntIn(size, 1, 255, v, "Invalid Channels value");
        audio.Channels = static_cast<unsigned>(v);
        haveChannels = true;
        break;
      case kIdBitDepth:
        // The exception below is a prefix test on m_strWritingApp, so it takes effect only if the
        // segment information was parsed before this track.
        if (!(ok = m_s.ReadUInt(size, v))) break;
        // One muxer wrote out-of-range bit depths; its files are still read.
        if ((v < 1 || v > 255) && m_r.m_strWritingApp.rfind("AVI-Mux GUI", 0) != 0)
          return m_s.Fail("Invalid BitDepth: %d", static_cast<int>(v));
        // The mask changes only values let through by the exception: 272 becomes 16. A 0 stays 0,
        // which reads the same as an absent depth.
        audio.BitDepth = static_cast<unsigned>(v & 0xFF);
        break;
      default: ok = m_s.Skip(size);
    }
    if (!ok) return false;
    m_s.SeekTo(childEnd);
  }
  if (m_s.Failed()) return false;
  // Covers a track whose own frequency is known: 22050 with no output frequency gives 22050 for
  // both. If the frequency is missing too, ParseTrackEntry fills both for audio tracks.
  if (TruncatesToZero(audio.OutputSamplingFreq) && audio.SamplingFreq > 0)
    audio.OutputSamplingFreq = audio.SamplingFreq;
  return true;
}

// Walks three nested levels, encoding, compression and its settings, each with its own end
// position while id and size are reused. A record holds one compression, so a later one in the
// same track replaces the earlier.
bool MatroskaParser::ParseContentEncodings(int64_t end, MatroskaTrackInfo& track) {
  while (m_s.InContainer(end)) {
    uint32_t id;
    uint64_t size;
    int64_t encodingEnd;
    if (!m_s.ReadHeader(id, size, encodingEnd)) return false;
    if (id != kIdContentEncoding) {
      if (!m_s.Skip(size)) return false;
      continue;
    }
    while (m_s.InContainer(encodingEnd)) {
      int64_t childEnd;
      if (!m_s.ReadHeader(id, size, childEnd)) return false;
      if (id != kIdContentCompression) {
        if (!m_s.Skip(size)) return false;
        continue;
      }
      // Declared inside the loop, so each compression starts again from method 0 and empty
      // settings.
      uint64_t algo = 0;  // zlib when not given
      std::string settings;
      while (m_s.InContainer(childEnd)) {
        int64_t leafEnd;
        if (!m_s.ReadHeader(id, size, leafEnd)) return false;
        bool ok = true;
        if (id == kIdContentCompAlgo)
          ok = m_s.ReadUInt(size, algo);
        else if (id == kIdContentCompSettings && size <= kMaxCodecPrivate)
          ok = m_s.ReadBytes(size, settings);
        else if (id == kIdContentCompSettings)
          return m_s.Fail("ContentCompSettings is too large: %d", static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
        else
          ok = m_s.Skip(size);
        if (!ok) return false;
      }
      // Ruled out before algo is judged, so values from a broken read are neither reported as a
      // method nor stored.
      if (m_s.Failed()) return false;
      // zlib (0) and header stripping (3) are the methods a reader of this file could undo.
      if (algo != 0 && algo != 3) return m_s.Fail("Unsupported compression algorithm: %d", static_cast<int>(algo));
      // Set even for a compression element with no children, which then means method 0 with empty
      // settings.
      track.CompEnabled = true;
      track.CompMethod = static_cast<unsigned>(algo);
      track.CompMethodPrivate = std::move(settings);
    }
    if (m_s.Failed()) return false;
  }
  return !m_s.Failed();
}
