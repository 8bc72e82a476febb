#pragma once
// The count of GStreamer's own assertions, for tests and diagnostics that must not include GStreamer.

namespace kestu {

// How many assertions GStreamer's libraries reported (their CRITICAL messages, each a misuse of an API by
// the layer) since GStreamer started in this process. They still reach stderr as before.
unsigned GstAssertionCount();

}  // namespace kestu
