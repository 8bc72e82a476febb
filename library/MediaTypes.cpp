/*
 * Decides from a file name alone whether it is a media file and of which kind, by looking its
 * ending up in a fixed table. FindMediaType first finds where the ending starts, taking two parts
 * when the last one marks a protected copy, then searches the table for the whole ending.
 */
#include "library/MediaTypes.h"

#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"

#include <string_view>

// A double ending matches only through a row of its own: "clip.avi.ned" is found, "clip.mkv.ned"
// is not. Keep kMediaTypeCount equal to the number of rows, because a surplus row would be
// zero-filled and its empty ending could match a name such as "song.". An ending may have at most
// 9 characters, leaving one place for the terminating zero.
const MediaTypeRow kMediaTypes[kMediaTypeCount] = {
    {kMediaKindAudio, u"MID"},      {kMediaKindAudio, u"AAC"},      {kMediaKindAudio, u"AC3"},
    {kMediaKindAudio, u"AIF"},      {kMediaKindAudio, u"AIFF"},     {kMediaKindAudio, u"DCF"},
    {kMediaKindAudio, u"EIF"},      {kMediaKindAudio, u"MP3"},      {kMediaKindAudio, u"OGG"},
    {kMediaKindAudio, u"SND"},      {kMediaKindAudio, u"WAV"},      {kMediaKindAudio, u"WMA"},
    {kMediaKindAudio, u"AAC.NED"},  {kMediaKindAudio, u"AC3.NED"},  {kMediaKindAudio, u"AIF.NED"},
    {kMediaKindAudio, u"AIFF.NED"}, {kMediaKindAudio, u"EIF.NED"},  {kMediaKindAudio, u"MP3.NED"},
    {kMediaKindAudio, u"OGG.NED"},  {kMediaKindAudio, u"SND.NED"},  {kMediaKindAudio, u"WAV.NED"},
    {kMediaKindAudio, u"WMA.NED"},  {kMediaKindAudio, u"AAC.MS"},   {kMediaKindAudio, u"AC3.MS"},
    {kMediaKindAudio, u"AIF.MS"},   {kMediaKindAudio, u"AIFF.MS"},  {kMediaKindAudio, u"EIF.MS"},
    {kMediaKindAudio, u"MP3.MS"},   {kMediaKindAudio, u"OGG.MS"},   {kMediaKindAudio, u"SND.MS"},
    {kMediaKindAudio, u"WMA.MS"},   {kMediaKindAudio, u"WAV.MS"},   {kMediaKindVideo, u"M2V"},
    {kMediaKindVideo, u"MKV"},      {kMediaKindVideo, u"MOV"},      {kMediaKindVideo, u"OGM"},
    {kMediaKindVideo, u"TS"},       {kMediaKindVideo, u"VOB"},      {kMediaKindVideo, u"VOD"},
    {kMediaKindVideo, u"ASF"},      {kMediaKindVideo, u"AVI"},      {kMediaKindVideo, u"MP4"},
    {kMediaKindVideo, u"MPEG"},     {kMediaKindVideo, u"MPG"},      {kMediaKindVideo, u"WMV"},
    {kMediaKindVideo, u"ASF.NED"},  {kMediaKindVideo, u"AVI.NED"},  {kMediaKindVideo, u"MP4.NED"},
    {kMediaKindVideo, u"MPEG.NED"}, {kMediaKindVideo, u"MPG.NED"},  {kMediaKindVideo, u"WMV.NED"},
    {kMediaKindVideo, u"ASF.MS"},   {kMediaKindVideo, u"AVI.MS"},   {kMediaKindVideo, u"MP4.MS"},
    {kMediaKindVideo, u"MPEG.MS"},  {kMediaKindVideo, u"MPG.MS"},   {kMediaKindVideo, u"WMV.MS"},
    // Later types, after the first rows so that those keep their places.
    {kMediaKindAudio, u"FLAC"},     {kMediaKindAudio, u"M4A"},      {kMediaKindAudio, u"OPUS"},
    {kMediaKindAudio, u"FLAC.NED"}, {kMediaKindAudio, u"M4A.NED"},  {kMediaKindAudio, u"OPUS.NED"},
    {kMediaKindAudio, u"FLAC.MS"},  {kMediaKindAudio, u"M4A.MS"},   {kMediaKindAudio, u"OPUS.MS"},
    {kMediaKindVideo, u"WEBM"},     {kMediaKindVideo, u"MKA"},      {kMediaKindVideo, u"M4V"},
    {kMediaKindVideo, u"M4V.NED"},  {kMediaKindVideo, u"M4V.MS"},
};

const MediaTypeRow* FindMediaType(const WCHAR* pszFileName) {
  std::u16string_view name(pszFileName ? pszFileName : u"", kestu::WideLength(pszFileName));
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return nullptr;
  // Protected copies carry a second ending after the real one: the type is the ending before it.
  std::u16string_view last = name.substr(dot + 1);
  // Only the start of the last part is tested, so "msi" comes in here too. That merely widens the
  // ending: "song.mp3.msi" is looked up as "mp3.msi" and finds no row.
  if (kestu::CompareNoCaseAZ(last.substr(0, 3), u"NED") == 0 || kestu::CompareNoCaseAZ(last.substr(0, 2), u"MS") == 0) {
    // For ".ned" the dot is at 0, and dot - 1 would wrap to the largest size_t, making rfind find
    // the same dot again.
    if (dot == 0) return nullptr;
    // In "song.mp3.ned" the last dot is at 8; searching back from 7 finds the one at 4, so the
    // ending becomes "mp3.ned".
    dot = name.rfind(u'.', dot - 1);
    if (dot == std::u16string_view::npos) return nullptr;
  }
  std::u16string_view ext = name.substr(dot + 1);
  // The whole ending must match, so the order of the rows does not affect which one is found as
  // long as no ending appears twice. The result points into the static table and is not to be
  // freed.
  for (const MediaTypeRow& row : kMediaTypes)
    if (kestu::EqualsNoCaseAZ(ext, row.szExt)) return &row;
  return nullptr;
}
