/*
 * Holds the ids that MatroskaParser compares with those EbmlStream::ReadId returns. That read
 * keeps the marker bits, so the constants need them too, and the top byte of a value shows its
 * length: 0x80 and up means one byte, 0x40 to 0x7F two, 0x20 to 0x3F three and 0x10 to 0x1F four.
 * The groups follow the nesting of the elements.
 */
#pragma once
// Element ids of the Matroska header, with their length-marker bits.

#include <cstdint>

// The header that opens the file: MatroskaParser::Open fails when the first id is not kIdEbml. The
// others are its children.
inline constexpr uint32_t kIdEbml = 0x1A45DFA3;
inline constexpr uint32_t kIdEbmlVersion = 0x4286;
inline constexpr uint32_t kIdEbmlReadVersion = 0x42F7;
inline constexpr uint32_t kIdEbmlMaxIdLength = 0x42F2;
inline constexpr uint32_t kIdEbmlMaxSizeLength = 0x42F3;
inline constexpr uint32_t kIdDocType = 0x4282;
inline constexpr uint32_t kIdDocTypeVersion = 0x4287;
inline constexpr uint32_t kIdDocTypeReadVersion = 0x4285;

// The segment and its direct children, except for Seek, which sits in a SeekHead and pairs a
// SeekId with a SeekPosition counted from the start of the segment's data.
inline constexpr uint32_t kIdSegment = 0x18538067;
inline constexpr uint32_t kIdSeekHead = 0x114D9B74;
inline constexpr uint32_t kIdSeek = 0x4DBB;
inline constexpr uint32_t kIdSeekId = 0x53AB;
inline constexpr uint32_t kIdSeekPosition = 0x53AC;
inline constexpr uint32_t kIdInfo = 0x1549A966;
inline constexpr uint32_t kIdTracks = 0x1654AE6B;
inline constexpr uint32_t kIdCluster = 0x1F43B675;
inline constexpr uint32_t kIdCues = 0x1C53BB6B;
inline constexpr uint32_t kIdChapters = 0x1043A770;
inline constexpr uint32_t kIdTags = 0x1254C367;
inline constexpr uint32_t kIdAttachments = 0x1941A469;

// Children of Info. Duration is counted in units of the timecode scale, so it gives a time only
// together with it.
inline constexpr uint32_t kIdTimecodeScale = 0x2AD7B1;
inline constexpr uint32_t kIdDuration = 0x4489;
inline constexpr uint32_t kIdDateUTC = 0x4461;
inline constexpr uint32_t kIdSegmentUID = 0x73A4;
inline constexpr uint32_t kIdPrevUID = 0x3CB923;
inline constexpr uint32_t kIdNextUID = 0x3EB923;
inline constexpr uint32_t kIdTitle = 0x7BA9;
inline constexpr uint32_t kIdMuxingApp = 0x4D80;
inline constexpr uint32_t kIdWritingApp = 0x5741;
inline constexpr uint32_t kIdSegmentFilename = 0x7384;
inline constexpr uint32_t kIdPrevFilename = 0x3C83AB;
inline constexpr uint32_t kIdNextFilename = 0x3E83BB;

// Children of a cluster, save that a Block lies inside a BlockGroup, while a SimpleBlock stands
// directly in the cluster.
inline constexpr uint32_t kIdTimecode = 0xE7;
inline constexpr uint32_t kIdSimpleBlock = 0xA3;
inline constexpr uint32_t kIdBlockGroup = 0xA0;
inline constexpr uint32_t kIdBlock = 0xA1;

// A TrackEntry and its fields; the compression settings lie deeper, through ContentEncodings,
// ContentEncoding and ContentCompression.
inline constexpr uint32_t kIdTrackEntry = 0xAE;
inline constexpr uint32_t kIdTrackNumber = 0xD7;
inline constexpr uint32_t kIdTrackUID = 0x73C5;
inline constexpr uint32_t kIdTrackType = 0x83;
inline constexpr uint32_t kIdFlagEnabled = 0xB9;
inline constexpr uint32_t kIdFlagDefault = 0x88;
inline constexpr uint32_t kIdFlagLacing = 0x9C;
inline constexpr uint32_t kIdDecodeAll = 0xAA;
inline constexpr uint32_t kIdMinCache = 0x6DE7;
inline constexpr uint32_t kIdMaxCache = 0x6DF8;
inline constexpr uint32_t kIdDefaultDuration = 0x23E383;
inline constexpr uint32_t kIdTrackTimecodeScale = 0x23314F;
inline constexpr uint32_t kIdTrackOverlay = 0x6FAB;
inline constexpr uint32_t kIdCodecId = 0x86;
inline constexpr uint32_t kIdName = 0x536E;
inline constexpr uint32_t kIdLanguage = 0x22B59C;
inline constexpr uint32_t kIdCodecPrivate = 0x63A2;
inline constexpr uint32_t kIdContentEncodings = 0x6D80;
inline constexpr uint32_t kIdContentEncoding = 0x6240;
inline constexpr uint32_t kIdContentCompression = 0x5034;
inline constexpr uint32_t kIdContentCompAlgo = 0x4254;
inline constexpr uint32_t kIdContentCompSettings = 0x4255;

// Video is a child of a TrackEntry and holds the picture fields after it.
inline constexpr uint32_t kIdVideo = 0xE0;
inline constexpr uint32_t kIdPixelWidth = 0xB0;
inline constexpr uint32_t kIdPixelHeight = 0xBA;
inline constexpr uint32_t kIdDisplayWidth = 0x54B0;
inline constexpr uint32_t kIdDisplayHeight = 0x54BA;
inline constexpr uint32_t kIdDisplayUnit = 0x54B2;
inline constexpr uint32_t kIdAspectRatioType = 0x54B3;
inline constexpr uint32_t kIdStereoMode = 0x53B8;
inline constexpr uint32_t kIdFlagInterlaced = 0x9A;
inline constexpr uint32_t kIdColourSpace = 0x2EB524;
inline constexpr uint32_t kIdGammaValue = 0x2FB523;

// Audio is likewise a child of a TrackEntry.
inline constexpr uint32_t kIdAudio = 0xE1;
inline constexpr uint32_t kIdSamplingFrequency = 0xB5;
inline constexpr uint32_t kIdOutputSamplingFrequency = 0x78B5;
inline constexpr uint32_t kIdChannels = 0x9F;
inline constexpr uint32_t kIdBitDepth = 0x6264;

// Entries of Cues, Chapters, Tags and Attachments. CueTrackPositions lies within a CuePoint and
// holds the track and the cluster position.
inline constexpr uint32_t kIdCuePoint = 0xBB;
inline constexpr uint32_t kIdCueTime = 0xB3;
inline constexpr uint32_t kIdCueTrackPositions = 0xB7;
inline constexpr uint32_t kIdCueTrack = 0xF7;
inline constexpr uint32_t kIdCueClusterPosition = 0xF1;
inline constexpr uint32_t kIdChapterAtom = 0xB6;
inline constexpr uint32_t kIdTag = 0x7373;
inline constexpr uint32_t kIdAttachedFile = 0x61A7;
