#pragma once
// The media probes: container, codecs, picture size, frame rate and audio facts of a file, read
// from Matroska or RIFF (AVI, WAV) headers. Nothing is decoded.

#include "platform/base/Types.h"

class CEkAudioInfo2;
class CEkBufferedFile;
class CEkVideoInfo2;

// 1 when a container was recognised and the records were filled; 0 clears the video record and
// leaves the audio record as it was.
int ProbeMediaFile(CEkVideoInfo2* pVideo, LPCWSTR path, CEkAudioInfo2* pAudio);
// The last matching video and audio track of a Matroska file; 1 when the file was accepted.
int ProbeMatroska(CEkBufferedFile& file, CEkVideoInfo2* pVideo, CEkAudioInfo2* pAudio);
// The first two streams of a RIFF file; 1 when its headers were read.
int ProbeAvi(CEkBufferedFile& file, CEkVideoInfo2* pVideo, CEkAudioInfo2* pAudio);
