#pragma once
// The queue at each renderer's input: it gives the renderer a thread of its own, so that a sink waiting at
// pre-roll does not hold the splitter's thread while the other streams still wait for their first data.

#include <gst/gst.h>

namespace kestu {

// The audio renderer's queue: up to two seconds of samples (they are small).
GstElement* MakeRendererQueue();
// A video renderer's queue: a few frames, which keeps the frames in flight few and reused. Whenever it is
// full while another renderer's queue of the same pipeline waits empty (a badly interleaved file, or the
// other stream's data still to come), it grows by one frame, up to two seconds.
GstElement* MakeGrowingRendererQueue();

}  // namespace kestu
