#pragma once
// Loads GStreamer and the plugins the most common files need (MP4 with H.264 and AAC, MP3) ahead of the first
// file: loading the decoders' libraries takes hundreds of milliseconds, which the user would otherwise wait for
// at the first play. Files of other formats load their own plugins when they are opened.

namespace kestu {

// Starts the loading on a thread of its own, a second from now, so that it does not compete with the
// program's first screen. Once per process; a file opened earlier simply loads what it needs itself.
// At exit the thread is told to stop and waited for (at most one plugin's load).
void PrepareMediaInBackground();

}  // namespace kestu
