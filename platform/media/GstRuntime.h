#pragma once
// GStreamer start-up and the choices the layer makes about outputs.

// The layer's types first: GStreamer's TRUE and FALSE macros must not shadow them.
#include "platform/base/Types.h"
#include "platform/media/GstAssertions.h"

#include <gst/gst.h>

#include <string>

namespace kestu {

// Initialises GStreamer once per process; false when it cannot start.
bool GstEnsureInit();
// True when an element factory of that name is installed.
bool GstHasFactory(const char* name);
// The audio output element: the system's audio output when [media] audio=auto finds one that opens,
// otherwise a sink that drops samples but keeps to the clock, so playback timing stays right.
GstElement* GstMakeAudioOutput();
// False when [media] sync = off: renderers then take each buffer as soon as it is decoded instead of at its
// time, so a file plays through as fast as it decodes (batch runs over many files).
bool GstRenderersKeepTime();
// Caps a decoder's own threads (FFmpeg's frame threads, one per core by default): each keeps frames and a
// decoding context of its own, about 5 MB a thread at 720p. The count follows the stream's picture size as it
// arrives. Elements without such a setting are left as they are.
void GstLimitDecoderThreads(GstElement* element);
// The frame threads for a picture of that size (0 when not known yet) on that many usable cores: one up to
// 1920x1080, else one a core up to four.
int GstDecoderThreadsFor(int width, int height, int cores);
// A one-line description of a GStreamer error, for the log.
std::string GstErrorText(GError* error);

}  // namespace kestu
